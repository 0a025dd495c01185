/* Preloaded into the real program for the soak run. It removes the frame pacing without a
 * switch in the program: sleeps of the main thread return at once (the audio threads keep
 * theirs). It counts the presented frames and samples the resident memory:
 *
 *   PALMCREST_SOAK_LOG=<file>     "frame <n> <resident KiB> <monotonic ns>" at frame 1 and at
 *                                 every PALMCREST_SOAK_LOG_EVERY-th frame (default 1000)
 *   PALMCREST_SOAK_STOP_AT=<n>    at frame n the process stops itself (SIGSTOP) so that its
 *                                 state can be read; "stopped <n>" is logged first
 *   PALMCREST_SOAK_UNPACED=0      keeps the pacing (the frames are only counted)
 */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int g_log = -1;
static long g_stopAt = 0;
static long g_frames = 0;
static long g_logEvery = 1000;
static int g_unpaced = 1;

static int OnMainThread(void) { return g_unpaced && syscall(SYS_gettid) == getpid(); }

static long long NowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static long ResidentKiB(void) {
    char text[128] = {0};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    long size = 0, resident = 0;
    if (n <= 0 || sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static void Log(const char* what, long frame) {
    if (g_log < 0) return;
    /* Free memory that the allocator's arenas still hold is handed back first, so that the
     * resident size follows what the program keeps rather than how its heaps (one per thread:
     * the mixer's, OpenAL's, the rasterizer's) happen to be fragmented at that moment. */
    malloc_trim(0);
    char line[128];
    const int n = snprintf(line, sizeof line, "%s %ld %ld %lld\n", what, frame, ResidentKiB(), NowNs());
    if (n > 0) (void)!write(g_log, line, (size_t)n);
}

__attribute__((constructor)) static void SoakLoad(void) {
    const char* path = getenv("PALMCREST_SOAK_LOG");
    if (path != NULL && path[0] != '\0') g_log = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    const char* stop = getenv("PALMCREST_SOAK_STOP_AT");
    if (stop != NULL) g_stopAt = strtol(stop, NULL, 10);
    const char* every = getenv("PALMCREST_SOAK_LOG_EVERY");
    if (every != NULL && strtol(every, NULL, 10) > 0) g_logEvery = strtol(every, NULL, 10);
    const char* unpaced = getenv("PALMCREST_SOAK_UNPACED");
    if (unpaced != NULL && strcmp(unpaced, "0") == 0) g_unpaced = 0;
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    static int (*next)(const struct timespec*, struct timespec*);
    if (OnMainThread()) {
        if (remaining != NULL) remaining->tv_sec = remaining->tv_nsec = 0;
        return 0;
    }
    if (next == NULL) next = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    return next(request, remaining);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remaining) {
    static int (*next)(clockid_t, int, const struct timespec*, struct timespec*);
    if (OnMainThread()) return 0;
    if (next == NULL)
        next = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
    return next(clock, flags, request, remaining);
}

int usleep(useconds_t microseconds) {
    static int (*next)(useconds_t);
    if (OnMainThread()) return 0;
    if (next == NULL) next = (int (*)(useconds_t))dlsym(RTLD_NEXT, "usleep");
    return next(microseconds);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*next)(Display*, GLXDrawable);
    if (next == NULL) next = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    next(display, drawable);
    ++g_frames;
    if (g_frames == 1 || g_frames % g_logEvery == 0) Log("frame", g_frames);
    if (g_stopAt > 0 && g_frames == g_stopAt) {
        Log("stopped", g_frames);
        raise(SIGSTOP);
    }
}
