#pragma once
// What the system still gives the process: a new thread, room in its address space. Asked when a
// library fails without saying why (or before a library that crashes when it runs short), so
// that the program can say what failed.

#include <cstddef>

namespace platform {

// True when the system refuses the process one more thread now (the limit of processes or
// threads reached, or no memory for a thread's stack).
bool ThreadsRefused();

// True when the process cannot map that many more bytes now (the limit of its address space,
// ulimit -v, reached, or the system out of memory). Nothing stays mapped.
bool AddressSpaceShort(std::size_t bytes);

}  // namespace platform
