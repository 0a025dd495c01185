/*
 * Sleeps out a frame slot: 10 ms after a start at 1000 it waits 18 and stores 1028, however long
 * the sleep really took.
 */
#include "app/frame_pacing.h"

#include "platform/timing.h"

void PaceFrame(DWORD& lastFrame) {
    const DWORD now = platform::GetTickCount();
    const DWORD elapsed = now - lastFrame;
    if (elapsed > kFramePeriod - 1) {
        lastFrame = now;
        return;
    }
    platform::Sleep(kFramePeriod - elapsed);
    lastFrame = lastFrame + kFramePeriod;
}
