// The tide's course and the wave volume, without sound and without a rendering context
// (GL calls with no current context do nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/ocean.h"

namespace {

// The sea as the scene sets it up, with its quad taken as built.
void PlaceLikeTheScene(COcean& sea) {
    sea.SetPosition(0, 9.5f, 0);
    sea.SetSize(2000, 9.5f, 2000);
    sea.SetTideLimits(11, 6);
    sea.m_bAnimated = 1;
    sea.m_bInitialized = 1;
}

TEST(OceanTide, FirstLowPointOnCall178ThenEvery294) {
    COcean sea;
    PlaceLikeTheScene(sea);
    sea.m_bWaveDue = 0;
    std::vector<int> lowPoints;
    float lowest = sea.m_position.y;
    float highest = sea.m_position.y;
    for (int call = 1; call <= 1000; ++call) {
        sea.Animate();
        if (sea.m_bWaveDue) {
            lowPoints.push_back(call);
            sea.m_bWaveDue = 0;
        }
        lowest = std::min(lowest, sea.m_position.y);
        highest = std::max(highest, sea.m_position.y);
    }
    EXPECT_EQ(lowPoints, (std::vector<int>{178, 472, 766}));
    // Each limit is overshot by less than one step.
    EXPECT_GT(lowest, 5.98f);
    EXPECT_LT(lowest, 6.0f);
    EXPECT_GT(highest, 11.0f);
    EXPECT_LT(highest, 11.04f);
}

TEST(OceanTide, LimitsAreStrict) {
    struct Case {
        float level;
        float speed;
        float expectedSpeed;
        int expectedDue;
    };
    const Case cases[] = {
        {11.0f, 0.03f, 0.03f, 0},    // at the high limit: keeps rising
        {11.01f, 0.03f, -0.04f, 0},  // above it: falls
        {6.0f, -0.04f, -0.04f, 0},   // at the low limit: keeps falling, no wave
        {5.99f, -0.04f, 0.03f, 1},   // below it: rises and a wave is due
    };
    for (const Case& c : cases) {
        COcean sea;
        PlaceLikeTheScene(sea);
        sea.m_position.y = c.level;
        sea.m_tideSpeed = c.speed;
        sea.m_bWaveDue = 0;
        sea.Animate();
        EXPECT_FLOAT_EQ(sea.m_tideSpeed, c.expectedSpeed) << "level " << c.level;
        EXPECT_EQ(sea.m_bWaveDue, c.expectedDue) << "level " << c.level;
        EXPECT_FLOAT_EQ(sea.m_position.y, c.level + c.expectedSpeed) << "level " << c.level;
    }
}

TEST(OceanTide, WaveVolumeGrowsWithTheLargerAxisDistance) {
    struct Case {
        float x;
        float z;
        long volume;  // hundredths of a decibel
    };
    const Case cases[] = {
        {0, 0, -2000}, {40, -79.9f, -25}, {80, 0, 0}, {-100, 5, 0}, {-0.9f, 0.9f, -2000}, {-79.99f, 3, -25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(COcean::WaveVolume(c.x, c.z), c.volume) << c.x << ", " << c.z;
    }
}

TEST(OceanTide, NeverInitializedSeaStandsStill) {
    COcean sea;
    sea.SetPosition(0, 9.5f, 0);
    sea.SetTideLimits(11, 6);
    sea.Animate();
    sea.UpdateSound();  // no soundscape either: must not fail
    EXPECT_FLOAT_EQ(sea.m_position.y, 9.5f);
    EXPECT_EQ(sea.m_bWaveDue, 1);
}

}  // namespace
