// The tide's course and the wave volume, through the sea's own operations: the level it reports
// and the waves its soundscape (over the recording fake) is asked to play. No rendering context
// (GL calls with no current context do nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/ocean.h"
#include "tests/support/sound_world.h"

namespace {

constexpr float kDepth = 9.5f;  // the quad's height above the sea's position

// The sea as the scene sets it up, its first wave (due from the start) already played.
struct Sea {
    scene_test::SoundWorld world;
    COcean sea;

    explicit Sea(float level = 9.5f) {
        sea.SetPosition(0, level, 0);
        sea.SetSize(2000, kDepth, 2000);
        sea.SetTideLimits(11, 6);
        sea.SetSound(world.scape.get());
        sea.Initialize();
        sea.UpdateSound();
        world.fake.ClearCalls();
    }
    // The tide at the given level, falling: one step down from it under a high limit below it,
    // then put back there with the scene's limits.
    void FallingAt(float level) {
        sea.SetTideLimits(level - 1, -100);
        sea.SetPosition(0, level, 0);
        sea.Animate();
        sea.SetPosition(0, level, 0);
        sea.SetTideLimits(11, 6);
        world.fake.ClearCalls();
    }
    // One frame of the scene's; whether a wave played in it.
    bool Frame() {
        world.fake.ClearCalls();
        sea.Animate();
        sea.UpdateSound();
        return world.Plays(static_cast<int>(SoundSlot::Waves)) > 0;
    }
};

TEST(OceanTide, FirstLowPointOnCall178ThenEvery294) {
    Sea s;
    std::vector<int> lowPoints;
    float lowest = s.sea.Level();
    float highest = s.sea.Level();
    for (int call = 1; call <= 1000; ++call) {
        if (s.Frame()) {
            lowPoints.push_back(call);
        }
        lowest = std::min(lowest, s.sea.Level());
        highest = std::max(highest, s.sea.Level());
    }
    EXPECT_EQ(lowPoints, (std::vector<int>{178, 472, 766}));
    // Each limit is overshot by less than one step.
    EXPECT_GT(lowest, 5.98f + kDepth);
    EXPECT_LT(lowest, 6.0f + kDepth);
    EXPECT_GT(highest, 11.0f + kDepth);
    EXPECT_LT(highest, 11.04f + kDepth);
}

TEST(OceanTide, LimitsAreStrict) {
    struct Case {
        float level;
        bool falling;
        float expectedStep;
        bool expectedWave;
    };
    const Case cases[] = {
        {11.0f, false, 0.03f, false},    // at the high limit: keeps rising
        {11.01f, false, -0.04f, false},  // above it: falls
        {6.0f, true, -0.04f, false},     // at the low limit: keeps falling, no wave
        {5.99f, true, 0.03f, true},      // below it: rises and a wave is due
    };
    for (const Case& c : cases) {
        Sea s(c.level);
        if (c.falling) {
            s.FallingAt(c.level);
        }
        EXPECT_EQ(s.Frame(), c.expectedWave) << "level " << c.level;
        EXPECT_FLOAT_EQ(s.sea.Level(), (c.level + c.expectedStep) + kDepth) << "level " << c.level;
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

TEST(OceanTide, NeverInitializedSeaStandsStillAndKeepsItsFirstWave) {
    scene_test::SoundWorld world;
    COcean sea;
    sea.SetPosition(0, 9.5f, 0);
    sea.SetSize(2000, kDepth, 2000);
    sea.SetTideLimits(11, 6);
    sea.Animate();
    sea.UpdateSound();  // no soundscape either: must not fail
    sea.SetSound(world.scape.get());
    sea.Animate();
    sea.UpdateSound();
    EXPECT_FLOAT_EQ(sea.Level(), 9.5f + kDepth);
    EXPECT_EQ(world.Plays(static_cast<int>(SoundSlot::Waves)), 0u);
    sea.Initialize();
    sea.UpdateSound();  // the wave due from the start is still due
    EXPECT_EQ(world.Plays(static_cast<int>(SoundSlot::Waves)), 1u);
}

}  // namespace
