#pragma once
// Frame pacing: frames start on a grid of 28 ms as long as they take less than that.

#include "platform/types.h"

// Milliseconds between frame starts (about 35.7 frames per second).
constexpr DWORD kFramePeriod = 28;

// Waits out the rest of the frame slot that began at lastFrame, read from the platform clock.
// Unsigned 32-bit arithmetic throughout, so the tick count may wrap. A frame that took 28 ms or
// more (or a clock that reads before lastFrame) restarts the grid at the present time without
// waiting and without catching up; otherwise it sleeps 28 - elapsed ms and advances the grid.
void PaceFrame(DWORD& lastFrame);
