#pragma once
// The main() of a generator: the argument check with its usage line, and a failure (a file that
// cannot be written, say) reported as a message with exit status 1 instead of an abort.

#include <cstdio>
#include <exception>

namespace tools {

// Runs run(), which returns the exit status, when the arguments are valid; otherwise prints
// "usage: <name> <arguments>" and returns 2.
template <class Run>
int GeneratorMain(const char* name, bool argumentsValid, const char* arguments, Run&& run) {
    if (!argumentsValid) {
        std::fprintf(stderr, "usage: %s %s\n", name, arguments);
        return 2;
    }
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

}  // namespace tools
