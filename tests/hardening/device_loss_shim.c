// Takes the audio output away from a running program, the way an unplugged device goes, and
// gives it back. OpenAL Soft's wave-file backend treats a failed write of its file as the
// device being disconnected (ALC_CONNECTED turns 0 and every source stops), so this makes the
// write fail: while a file exists at $PALMCREST_LOSE_DEVICE_WHEN, the stream opened for
// $PALMCREST_WAVE_FILE reports an error, and the file cannot be opened again (the device is
// away). Once that file is gone, the device opens again; each later opening writes a file of
// its own, $PALMCREST_WAVE_FILE.2, .3 and so on, so that every capture stays whole.
// Preloaded into the real program, or linked into a test executable (whose definitions take
// precedence over the C library's).
#undef _FILE_OFFSET_BITS  // both fopen and fopen64 are defined here, each in its own name
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static _Atomic(FILE*) g_waveStream;
static atomic_int g_opened;

static int Lost(void) {
    const char* trigger = getenv("PALMCREST_LOSE_DEVICE_WHEN");
    return trigger != NULL && access(trigger, F_OK) == 0;
}

typedef FILE* (*OpenFunction)(const char*, const char*);

static FILE* Open(OpenFunction next, const char* path, const char* mode) {
    const char* wave = getenv("PALMCREST_WAVE_FILE");
    if (path == NULL || wave == NULL || strcmp(path, wave) != 0) return next(path, mode);
    if (atomic_load(&g_opened) > 0 && Lost()) {
        errno = ENODEV;
        return NULL;
    }
    const int count = atomic_fetch_add(&g_opened, 1) + 1;
    FILE* stream = NULL;
    if (count == 1) {
        stream = next(path, mode);
    } else {
        char numbered[4096];
        snprintf(numbered, sizeof numbered, "%s.%d", wave, count);
        stream = next(numbered, mode);
    }
    if (stream != NULL) atomic_store(&g_waveStream, stream);
    return stream;
}

FILE* fopen(const char* path, const char* mode) {
    static OpenFunction next;
    if (next == NULL) next = (OpenFunction)dlsym(RTLD_NEXT, "fopen");
    return Open(next, path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    static OpenFunction next;
    if (next == NULL) next = (OpenFunction)dlsym(RTLD_NEXT, "fopen64");
    return Open(next, path, mode);
}

int ferror(FILE* stream) {
    static int (*next)(FILE*);
    if (next == NULL) next = (int (*)(FILE*))dlsym(RTLD_NEXT, "ferror");
    if (stream != NULL && stream == atomic_load(&g_waveStream) && Lost()) return 1;
    return next(stream);
}
