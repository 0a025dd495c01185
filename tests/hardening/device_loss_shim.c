// Takes the audio output away from a running program, the way an unplugged device goes.
// OpenAL Soft's wave-file backend treats a failed write of its file as the device being
// disconnected (ALC_CONNECTED turns 0 and every source stops), so this makes the write fail:
// once a file exists at $PALMCREST_LOSE_DEVICE_WHEN, the stream opened for
// $PALMCREST_WAVE_FILE reports an error. Preloaded into the real program, or linked into a
// test executable (whose definitions take precedence over the C library's).
#undef _FILE_OFFSET_BITS  // both fopen and fopen64 are defined here, each in its own name
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static _Atomic(FILE*) g_waveStream;

static FILE* Remember(FILE* stream, const char* path) {
    const char* wave = getenv("PALMCREST_WAVE_FILE");
    if (stream != NULL && path != NULL && wave != NULL && strcmp(path, wave) == 0) atomic_store(&g_waveStream, stream);
    return stream;
}

FILE* fopen(const char* path, const char* mode) {
    static FILE* (*next)(const char*, const char*);
    if (next == NULL) next = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    return Remember(next(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
    static FILE* (*next)(const char*, const char*);
    if (next == NULL) next = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    return Remember(next(path, mode), path);
}

int ferror(FILE* stream) {
    static int (*next)(FILE*);
    if (next == NULL) next = (int (*)(FILE*))dlsym(RTLD_NEXT, "ferror");
    const char* trigger = getenv("PALMCREST_LOSE_DEVICE_WHEN");
    if (stream != NULL && stream == atomic_load(&g_waveStream) && trigger != NULL && access(trigger, F_OK) == 0)
        return 1;
    return next(stream);
}
