#include "platform/timing.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    DWORD GetTickCount() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                        static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
        // The low 32 bits: the count wraps every 49.7 days, and the frame pacing, which only
        // subtracts one tick from another in unsigned arithmetic, paces on across the wrap.
        return static_cast<DWORD>(ms);
    }

    void Sleep(DWORD milliseconds) override {
        timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
        // A signal (the session-end handler) may cut the sleep short; sleep the rest.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock& CurrentClock() { return *g_clock; }

void SetClockForTesting(Clock* clock) { g_clock = clock != nullptr ? clock : &g_systemClock; }

}  // namespace platform
