// Which output a full-screen switch acts on: the one under the window's centre.

#include <gtest/gtest.h>

#include <vector>

#include "platform/display_mode.h"

namespace {

using platform::OutputArea;
using platform::OutputAt;
using platform::POINT;
using platform::RECT;

// Two outputs side by side, the second (wider, lower) the primary one.
const std::vector<OutputArea> kTwo = {
    {RECT{0, 0, 1280, 1024}, false},
    {RECT{1280, 0, 3200, 1080}, true},
};

struct Case {
    POINT point;
    int expected;
};

TEST(OutputAtTest, PicksTheOutputUnderThePoint) {
    const Case cases[] = {
        {{640, 512}, 0},   // inside the first
        {{2000, 500}, 1},  // inside the second
        {{1279, 0}, 0},    // last column of the first
        {{1280, 0}, 1},    // first column of the second
        {{640, 1050}, 1},  // below the first, beside the second: on none, so the primary
        {{-5, -5}, 1},     // off every output
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputAt(kTwo, c.point), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST(OutputAtTest, WithoutAPrimaryOutputThePointOffAllPicksTheFirst) {
    const std::vector<OutputArea> noPrimary = {{RECT{0, 0, 800, 600}, false}, {RECT{800, 0, 1600, 600}, false}};
    EXPECT_EQ(OutputAt(noPrimary, POINT{5000, 5000}), 0);
    EXPECT_EQ(OutputAt(noPrimary, POINT{900, 10}), 1);
    EXPECT_EQ(OutputAt({}, POINT{0, 0}), -1);
}

}  // namespace
