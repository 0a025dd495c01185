// Refuses the threads that the program's own code starts with std::thread or std::async, as the
// system does for a user at the limit of processes (ulimit -u) or of address space: their
// creation fails with EAGAIN. The toolkit's, the rasterizer's and the audio library's own
// threads start as before. Preloaded into the real program.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Lookup {
    uintptr_t address;
    int inside;
};

// The main program is the first object the dynamic linker lists.
static int InFirstObject(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    struct Lookup* lookup = data;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        if (segment->p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + segment->p_vaddr;
        if (lookup->address >= start && lookup->address < start + segment->p_memsz) lookup->inside = 1;
    }
    return 1;
}

// A thread of the C++ library's starts at its own routine with the thread's state object as
// argument; that object's virtual table lies in the code that made the thread.
static int MadeByTheProgram(void* (*start)(void*), void* arg) {
    Dl_info where;
    if (arg == NULL || dladdr((void*)(uintptr_t)start, &where) == 0 || where.dli_fname == NULL ||
        strstr(where.dli_fname, "libstdc++") == NULL) {
        return 0;
    }
    struct Lookup lookup = {(uintptr_t) * (void**)arg, 0};
    dl_iterate_phdr(InFirstObject, &lookup);
    return lookup.inside;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    if (MadeByTheProgram(start, arg)) return EAGAIN;
    static CreateFunction next;
    if (next == NULL) next = (CreateFunction)dlsym(RTLD_NEXT, "pthread_create");
    return next(thread, attr, start, arg);
}
