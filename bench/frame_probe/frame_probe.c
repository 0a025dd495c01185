/* Frame probe: an LD_PRELOAD library that sees every glXSwapBuffers of the process it is loaded
 * into and logs the CLOCK_MONOTONIC time of each, so that benchmarks and tests read the real
 * program's frame timing without any switch in the program.
 *
 *   PALMCREST_FRAME_LOG=<file>       one line "load <ns>" when the library loads, then one line
 *                                    "swap <ns>" per presented frame (nanoseconds, monotonic)
 *   PALMCREST_FRAME_SNAPSHOT=<file>[,<file>...]
 *                                    the back buffer of the first presented frame, written as a
 *                                    binary PPM just before it is presented; a second file gets
 *                                    the second frame, and so on (an empty name skips a frame)
 *   PALMCREST_FRAME_PAUSE=<n>:<ms>   holds the program for ms milliseconds once its n-th frame
 *                                    (from 1) is presented, so that a test can look at the
 *                                    screen as it stands then (the first: during the loading)
 */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(Display*, GLXDrawable);

static int g_log = -1;
static int g_frames = 0;

static long long NowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void LogLine(const char* what) {
    if (g_log < 0) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "%s %lld\n", what, NowNs());
    if (n > 0) (void)!write(g_log, line, (size_t)n); /* one write per line: no buffer to lose */
}

__attribute__((constructor)) static void ProbeLoad(void) {
    const char* path = getenv("PALMCREST_FRAME_LOG");
    if (path != NULL && path[0] != '\0') g_log = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    LogLine("load");
}

static int g_snapshotsDone = 0; /* the list has no names for later frames */

/* The n-th name (from 0) of the comma-separated list, copied into path; 0 when there is none. */
static int SnapshotPath(int n, char* path, size_t size) {
    const char* list = getenv("PALMCREST_FRAME_SNAPSHOT");
    if (list == NULL) {
        g_snapshotsDone = 1;
        return 0;
    }
    for (; n > 0; --n) {
        list = strchr(list, ',');
        if (list == NULL) {
            g_snapshotsDone = 1;
            return 0;
        }
        ++list;
    }
    const char* end = strchr(list, ',');
    const size_t length = end != NULL ? (size_t)(end - list) : strlen(list);
    if (length == 0 || length >= size) return 0;
    memcpy(path, list, length);
    path[length] = '\0';
    return 1;
}

static void Snapshot(int frame) {
    char path[4096];
    if (!SnapshotPath(frame, path, sizeof path)) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2];
    const int h = viewport[3];
    if (w <= 0 || h <= 0) return;
    unsigned char* pixels = malloc((size_t)w * (size_t)h * 3);
    if (pixels == NULL) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    FILE* out = fopen(path, "wb");
    if (out != NULL) {
        fprintf(out, "P6\n%d %d\n255\n", w, h);
        for (int row = h - 1; row >= 0; --row) fwrite(pixels + (size_t)row * (size_t)w * 3, 3, (size_t)w, out);
        fclose(out);
    }
    free(pixels);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static SwapFunction real = NULL;
    if (real == NULL) real = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (!g_snapshotsDone) Snapshot(g_frames);
    ++g_frames;
    if (real != NULL) real(display, drawable);
    LogLine("swap");
    const char* pause = getenv("PALMCREST_FRAME_PAUSE");
    int frame = 0;
    int ms = 0;
    if (pause != NULL && sscanf(pause, "%d:%d", &frame, &ms) == 2 && frame == g_frames && ms > 0) {
        XFlush(display);
        struct timespec hold = {ms / 1000, (long)(ms % 1000) * 1000000L};
        nanosleep(&hold, NULL);
    }
}
