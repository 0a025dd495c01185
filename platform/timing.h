#pragma once
// Time services of the frame loop: a 32-bit millisecond tick count and a sleep.

#include "platform/types.h"

namespace platform {

// The clock the frame loop reads; replaceable so that tests can script time.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic clock, cut to 32 bits: the value wraps every 49.7 days.
    virtual DWORD GetTickCount() = 0;
    // Blocks the calling thread for the given number of milliseconds.
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The clock in force: the monotonic system clock unless a test has installed its own.
Clock& CurrentClock();
// nullptr restores the system clock. The clock is not owned.
void SetClockForTesting(Clock* clock);

inline DWORD GetTickCount() { return CurrentClock().GetTickCount(); }
inline void Sleep(DWORD milliseconds) { CurrentClock().Sleep(milliseconds); }

}  // namespace platform
