/* The compile probe: preloaded into the real program beside the frame probe, it logs each
 * machine-code generation of the software rasterizer's compiler (one per shader program the
 * driver builds for a new combination of GL state) to the file named by
 * PALMCREST_COMPILE_LOG: "jit <start, seconds of CLOCK_MONOTONIC> <milliseconds> <function>",
 * the function's name telling the kind of program (fs_variant_*: a fragment program for one
 * combination of state; draw_llvm_vs_variant: the vertex stage; setup_variant_*: triangle
 * setup). A warm shader cache finds the code on disk and the generation costs almost nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The driver asks for a compiled function's address once per program; the first request
 * generates the module's code. */
void* LLVMGetPointerToGlobal(void* engine, void* global) {
    static void* (*real)(void*, void*);
    static const char* (*name)(void*);
    if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "LLVMGetPointerToGlobal");
    if (name == NULL) *(void**)&name = dlsym(RTLD_DEFAULT, "LLVMGetValueName");
    const double start = Now();
    void* address = real(engine, global);
    const char* path = getenv("PALMCREST_COMPILE_LOG");
    FILE* log = path != NULL ? fopen(path, "a") : NULL;
    if (log != NULL) {
        fprintf(log, "jit %.6f %.3f %s\n", start, (Now() - start) * 1e3, name != NULL ? name(global) : "?");
        fclose(log);
    }
    return address;
}
