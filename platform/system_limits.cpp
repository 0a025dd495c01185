#include "platform/system_limits.h"

#include <pthread.h>
#include <sys/mman.h>

namespace platform {
namespace {

void* Nothing(void*) { return nullptr; }

}  // namespace

bool ThreadsRefused() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Nothing, nullptr) != 0) return true;
    pthread_join(thread, nullptr);
    return false;
}

bool AddressSpaceShort(std::size_t bytes) {
    // Reserved, never touched: the limit counts it, the memory is not used.
    void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return true;
    munmap(room, bytes);
    return false;
}

}  // namespace platform
