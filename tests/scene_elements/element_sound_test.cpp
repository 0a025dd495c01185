// The sea's wave and the gulls' cries through a real soundscape over the recording fake.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/tonalink/exception.h"
#include "scene/ocean.h"
#include "scene/seagull.h"
#include "tests/support/sound_world.h"

namespace {

using scene_test::SoundWorld;
using Calls = std::vector<std::string>;

// Each case builds its own world and sea, because a wave plays only once while it is due. The
// first UpdateSound after Initialize must set the volume and start the segment without any Animate
// before it.
TEST(OceanWave, VolumeFromTheListenerThenOnePlayOnTheAmbience) {
    struct Case {
        float x, y, z;  // listener position, scene units
        long volume;    // hundredths of a decibel
    };
    // The volume climbs from -2000 (20 dB down) at the centre to 0 at 80 units out and stays 0
    // beyond. The second case is nearly at full volume through z alone, although x is only
    // halfway.
    const Case cases[] = {{0, 47, 0, -2000}, {40, 47, -79.9f, -25}, {80, 47, 0, 0}, {-100, 47, 5, 0}};
    for (const Case& c : cases) {
        SoundWorld world;
        COcean sea;
        sea.SetSound(world.scape.get());
        sea.Initialize();
        world.scape->SetListenerPosition(c.x, c.y, c.z);
        sea.UpdateSound();
        const std::string play = world.Ambience() + ".PlaySegmentEx(" + world.Segment(4) + ", null, null, 128, *";
        // Comparing the whole list also rules out a second SetVolume.
        EXPECT_EQ(world.Calls(world.Path(4) + ".SetVolume(*"),
                  Calls{world.Path(4) + ".SetVolume(" + std::to_string(c.volume) + ", 0)"});
        EXPECT_EQ(world.Calls(play).size(), 1u);
        world.fake.ClearCalls();
        sea.UpdateSound();  // nothing due any more
        EXPECT_TRUE(world.fake.Calls().empty());
    }
}

TEST(OceanWave, FailedPlayLeavesTheWaveDue) {
    SoundWorld world;
    COcean sea;
    sea.SetSound(world.scape.get());
    sea.Initialize();
    // The failure must leave UpdateSound as an exception, and the wave may count as played only
    // once the play call has succeeded.
    world.fake.Fail(world.Ambience() + ".PlaySegmentEx(*", tonalink::E_FAIL);
    EXPECT_THROW(sea.UpdateSound(), tonalink::CDMusicException);
    world.fake.ClearFailures();
    world.fake.ClearCalls();
    sea.UpdateSound();  // the wave is still due
    EXPECT_EQ(world.Calls(world.Ambience() + ".PlaySegmentEx(" + world.Segment(4) + "*").size(), 1u);
    world.fake.ClearCalls();
    sea.UpdateSound();  // and now played
    EXPECT_TRUE(world.fake.Calls().empty());
}

TEST(OceanWave, OneWavePerTideAndNoneWithoutSound) {
    SoundWorld world;
    COcean sea;
    sea.SetSound(world.scape.get());
    sea.SetPosition(0, 9.5f, 0);
    sea.SetTideLimits(11, 6);
    sea.Initialize();
    // Frames 1..900 with sound on: the first frame, the 178th, then every 294.
    std::vector<int> waveFrames;
    for (int frame = 1; frame <= 900; ++frame) {
        world.fake.ClearCalls();
        sea.Animate();
        sea.UpdateSound();
        if (!world.Calls("*.PlaySegmentEx(" + world.Segment(4) + "*").empty()) {
            waveFrames.push_back(frame);
        }
    }
    // The wave due from Initialize sounds in frame 1. The later ones are 294 frames apart: 178 +
    // 294 = 472, 472 + 294 = 766.
    EXPECT_EQ(waveFrames, (std::vector<int>{1, 178, 472, 766}));
    // Sound off over two low points: a single wave once UpdateSound is called again.
    for (int frame = 0; frame < 600; ++frame) {
        // These are frames 901 to 1500, so waves fall due at 1060 and 1354. A due wave is
        // remembered, not counted, so the two collapse into one.
        sea.Animate();
    }
    world.fake.ClearCalls();
    sea.UpdateSound();
    sea.UpdateSound();
    EXPECT_EQ(world.Calls("*.PlaySegmentEx(" + world.Segment(4) + "*").size(), 1u);
}

// Ten gulls with the scene's cry frames, flown through frames like the scene's.
struct Flock {
    // Declared before the gulls so that it is destroyed after them, since they hold a pointer to
    // its soundscape.
    SoundWorld world;
    CSeagull gulls[10];

    Flock() {
        for (int i = 0; i < 10; ++i) {
            gulls[i].SetPosition(static_cast<float>(10 * i), 80, -5);
            gulls[i].m_bAnimated = 1;
            gulls[i].SetFlightAngle(static_cast<float>(30 * i));
            gulls[i].SetCryFrame(i * 200);
            gulls[i].SetSound(world.scape.get());
            gulls[i].Initialize();
        }
        // The frame count is a global that outlives each test, so it is reset for gull 0's cry to
        // fall in the first frame.
        g_frameCount = 0;
        // Drops the calls made by Initialize, so the first recorded call belongs to a cry.
        world.fake.ClearCalls();
    }

    // One frame; returns the gulls that cried in it. Hidden gulls are skipped entirely.
    std::vector<int> Frame(const bool hidden[10] = nullptr) {
        std::vector<int> criers;
        for (int i = 0; i < 10; ++i) {
            if (hidden != nullptr && hidden[i]) {
                continue;
            }
            // Any new call counts as a cry, so a silent gull must not touch the sound at all.
            const std::size_t before = world.fake.Calls().size();
            gulls[i].Animate();
            gulls[i].UpdateSound();
            if (world.fake.Calls().size() != before) {
                criers.push_back(i);
            }
        }
        // Counted after the loop so that all ten gulls see the same frame number, and counted even
        // when some are hidden.
        CountFrame();
        return criers;
    }
};

TEST(SeagullCry, InitializeSetsBothCrySlotsTo15) {
    SoundWorld world;
    CSeagull gull;
    gull.SetSound(world.scape.get());
    gull.Initialize();
    EXPECT_EQ(world.fake.Calls(),
              (Calls{world.Buffer(0) + ".SetMinDistance(15, 0)", world.Buffer(1) + ".SetMinDistance(15, 0)"}));
}

TEST(SeagullCry, OneGullEvery200FramesGullZeroFirst) {
    Flock flock;
    std::vector<std::pair<int, int>> cries;  // frame (from 0), gull
    for (int frame = 0; frame < 2000; ++frame) {
        for (int gull : flock.Frame()) {
            cries.emplace_back(frame, gull);
        }
    }
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 10; ++i) {
        expected.emplace_back(i * 200, i);
    }
    EXPECT_EQ(cries, expected);
}

TEST(SeagullCry, CryIsPlacedAtTheGullOnTheSlotRandPicks) {
    Flock flock;
    std::srand(7);
    const int slot = std::rand() % 2;
    // Seeding again rewinds the sequence, so the gull's slot pick draws the number just predicted.
    // This holds only while that pick is the frame's first rand call.
    std::srand(7);
    flock.Frame();
    // Gull 0, centred at (0, 80, -5), one step of 0.1 degrees along its figure-of-eight.
    ASSERT_EQ(flock.world.fake.Calls()[0].rfind(flock.world.Buffer(slot) + ".SetPosition(", 0), 0u);
    const std::vector<CVector> placed = flock.world.CryPlacements();
    ASSERT_EQ(placed.size(), 1u);
    const double pi = 3.1415927;
    // x is 60 sin 0.1° = 0.1047. z runs at twice the angle, -5 + 60 sin 0.2° = -4.7906, which
    // makes the figure-of-eight.
    EXPECT_NEAR(placed[0].x, 60 * std::sin(2 * 0.1 * pi / 360), 1e-4);
    EXPECT_FLOAT_EQ(placed[0].y, 80);
    EXPECT_NEAR(placed[0].z, -5 + 60 * std::sin(4 * 0.1 * pi / 360), 1e-4);
    EXPECT_EQ(flock.world
                  .Calls(flock.world.Effects() + ".PlaySegmentEx(" + flock.world.Segment(slot) + ", null, null, 128, *")
                  .size(),
              1u);
}

TEST(SeagullCry, HiddenGullSkipsItsFrameWithoutMakingItUp) {
    Flock flock;
    bool hidden[10] = {};
    hidden[1] = true;
    std::vector<int> criers;
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 300) {
            hidden[1] = false;  // shown again after its frame 200 has passed
        }
        for (int gull : flock.Frame(hidden)) {
            criers.push_back(gull);
        }
    }
    // Gull 1 was hidden in frame 200 and stays silent from 300 to 399: a cry belongs to its exact
    // frame and is not caught up later.
    EXPECT_EQ(criers, (std::vector<int>{0}));
    EXPECT_EQ(flock.Frame(), (std::vector<int>{2}));  // frame 400
}

}  // namespace
