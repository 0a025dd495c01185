// Refuses every thread from the N-th one on (counting from 0, whoever starts it: the toolkit,
// the rasterizer, the audio library or the program), as the system does for a user who reaches
// the limit of processes (ulimit -u) part-way through start-up: creation fails with EAGAIN.
// N comes from PALMCREST_REFUSE_THREADS_FROM; without it no thread is refused. With
// PALMCREST_THREAD_LOG set, each creation asked for is counted there, one line each.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static int g_created;

static void Log(int number, void* (*start)(void*)) {
    const char* path = getenv("PALMCREST_THREAD_LOG");
    if (path == NULL || *path == '\0') return;
    Dl_info where;
    const char* object = dladdr((void*)start, &where) != 0 && where.dli_fname != NULL ? where.dli_fname : "?";
    char line[512];
    const int length = snprintf(line, sizeof line, "thread %d %s\n", number, object);
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (length > 0) (void)!write(fd, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    close(fd);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static CreateFunction next;
    if (next == NULL) next = (CreateFunction)dlsym(RTLD_NEXT, "pthread_create");
    const int number = __atomic_fetch_add(&g_created, 1, __ATOMIC_SEQ_CST);
    Log(number, start);
    const char* from = getenv("PALMCREST_REFUSE_THREADS_FROM");
    if (from != NULL && *from != '\0' && number >= atoi(from)) return EAGAIN;
    return next(thread, attr, start, arg);
}
