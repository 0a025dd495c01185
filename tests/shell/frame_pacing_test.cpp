// Frame pacing on a scripted clock: the sleep that fills a frame slot, overruns, a clock that
// reads before the schedule, and the 32-bit wrap.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_pacing.h"
#include "platform/timing.h"

namespace {

class ScriptedClock final : public platform::Clock {
public:
    DWORD GetTickCount() override { return now; }
    void Sleep(DWORD ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    DWORD now = 0;
    std::vector<DWORD> sleeps;
};

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClockForTesting(&clock); }
    void TearDown() override { platform::SetClockForTesting(nullptr); }
    ScriptedClock clock;
};

struct PaceCase {
    const char* name;
    DWORD last;
    DWORD now;
    std::vector<DWORD> sleeps;
    DWORD lastAfter;
};

TEST_F(FramePacing, OneSlot) {
    const PaceCase cases[] = {
        {"10 ms frame sleeps 18", 1000, 1010, {18}, 1028},
        {"27 ms frame sleeps 1", 1000, 1027, {1}, 1028},
        {"28 ms frame restarts the grid", 1000, 1028, {}, 1028},
        {"40 ms frame, no sleep, grid from now", 1000, 1040, {}, 1040},
        {"clock before the schedule counts as an overrun", 1028, 1025, {}, 1025},
        {"zero-length frame sleeps the whole slot", 5000, 5000, {28}, 5028},
        {"wrap past 2^32 within the slot", 0xFFFFFFF0u, 0x00000002u, {10}, 0x0000000Cu},
        {"wrap past 2^32 with an overrun", 0xFFFFFFF0u, 0x00000010u, {}, 0x00000010u},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        clock.now = c.now;
        clock.sleeps.clear();
        DWORD last = c.last;
        PaceFrame(last);
        EXPECT_EQ(clock.sleeps, c.sleeps);
        EXPECT_EQ(last, c.lastAfter);
    }
}

TEST_F(FramePacing, FramesStayOnTheGridAndNeverCatchUp) {
    DWORD last = 0;
    clock.now = 100;
    PaceFrame(last);  // the first frame finds the initial schedule long past
    EXPECT_EQ(last, 100u);
    const DWORD work[] = {5, 20, 27, 50, 3, 3};
    std::vector<DWORD> starts;
    for (DWORD ms : work) {
        starts.push_back(last);
        clock.now += ms;
        PaceFrame(last);
    }
    // 100 .. 184 on the 28 ms grid; the 50 ms frame restarts it at 234 with no catching up.
    EXPECT_EQ(starts, (std::vector<DWORD>{100, 128, 156, 184, 234, 262}));
    EXPECT_EQ(clock.sleeps, (std::vector<DWORD>{23, 8, 1, 25, 25}));
}

}  // namespace
