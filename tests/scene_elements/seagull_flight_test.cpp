// The gull's flight and heading, heard where its cries are placed on a soundscape over the
// recording fake; its wing beat; and the shared frame counter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/seagull.h"
#include "tests/support/sound_world.h"

namespace {

// A gull centred at (10, 80, -20), flying at its own speed, crying in every frame.
struct HeardGull {
    scene_test::SoundWorld world;
    CSeagull gull;

    explicit HeardGull(float angle, bool initialize = true) {
        gull.SetPosition(10, 80, -20);
        gull.SetFlightAngle(angle);
        gull.SetSound(world.scape.get());
        if (initialize) {
            gull.Initialize();
        }
        world.fake.ClearCalls();
    }
    // One frame: where the gull's cry was placed in it (the slot's 3D buffer's position).
    CVector Frame() {
        world.fake.ClearCalls();
        gull.Animate();
        gull.SetCryFrame(g_frameCount);
        gull.UpdateSound();
        const std::vector<CVector> placed = world.CryPlacements();
        EXPECT_EQ(placed.size(), 1u);
        const CVector heard = placed.empty() ? CVector() : placed[0];
        return heard;
    }
};

// Where the figure-of-eight puts the gull at an angle (degrees) around (10, 80, -20).
CVector OnThePath(double angle) {
    const double pi = 3.1415927;
    return CVector(static_cast<float>(10 + 60 * std::sin(2 * angle * pi / 360)), 80,
                   static_cast<float>(-20 + 60 * std::sin(4 * angle * pi / 360)));
}

void ExpectHeardAt(const CVector& heard, double angle, double tolerance = 1e-3) {
    const CVector path = OnThePath(angle);
    EXPECT_NEAR(heard.x, path.x, tolerance) << "A = " << angle;
    EXPECT_FLOAT_EQ(heard.y, 80) << "A = " << angle;
    EXPECT_NEAR(heard.z, path.z, tolerance) << "A = " << angle;
}

constexpr float kSpeed = 0.1f;  // degrees per frame

TEST(SeagullFlight, PathAndHeadingAtQuarterPoints) {
    struct Case {
        float angle;    // degrees along the figure-of-eight
        float offsetX;  // scene units from the centre
        float offsetZ;
        float heading;  // degrees about y
    };
    const Case cases[] = {
        {0, 0, 0, 135},
        {45, 42.4264f, 60, 180},
        {90, 60, 0, 270},
    };
    for (const Case& c : cases) {
        HeardGull heard(c.angle - kSpeed);  // one frame's step before the point
        const CVector at = heard.Frame();
        EXPECT_NEAR(at.x, 10 + c.offsetX, 1e-3) << "A = " << c.angle;
        EXPECT_NEAR(at.z, -20 + c.offsetZ, 1e-3) << "A = " << c.angle;
        // The body's turn goes to GL only; the base keeps the last angle given to Rotate.
        EXPECT_NEAR(heard.gull.m_angle, c.heading, 1e-3) << "A = " << c.angle;
        EXPECT_NEAR(CSeagull::Heading(c.angle), c.heading, 1e-3) << "A = " << c.angle;
    }
}

TEST(SeagullFlight, FullTurnDropsTheExcess) {
    // 359.9 + 0.1 reaches exactly 360, which is not past a full turn: it goes on to 360.1,
    // which is, and starts again at 0, the excess dropped; the frame after is at 0.1.
    HeardGull gull(359.9f);
    ASSERT_EQ(359.9f + kSpeed, 360.0f);
    gull.Frame();                      // 360
    ExpectHeardAt(gull.Frame(), 0);    // past 360: 0
    ExpectHeardAt(gull.Frame(), 0.1);  // not 0.1 further on

    HeardGull stepping(359.95f);
    ExpectHeardAt(stepping.Frame(), 0);  // 360.05: 0, not 0.05
    ExpectHeardAt(stepping.Frame(), 0.1);
}

TEST(SeagullFlight, AdvancesByItsSpeedEachFrame) {
    HeardGull gull(10);
    CVector heard;
    for (int frame = 0; frame < 100; ++frame) {
        heard = gull.Frame();
    }
    ExpectHeardAt(heard, 20, 2e-3);
}

// The wing tips' height shows only in the vertices drawn; the gull keeps it in its size's y.
// The wing tips' height shows only in the vertices drawn; the gull keeps it in its size's y.
TEST(SeagullFlight, WingsBeatBetweenZeroAnd031Every62Frames) {
    CSeagull gull;
    gull.SetPosition(10, 80, -20);
    gull.Initialize();
    std::vector<float> heights = {gull.m_size.y};
    for (int frame = 1; frame <= 401; ++frame) {
        gull.Animate();
        heights.push_back(gull.m_size.y);
    }
    std::vector<int> topFrames;  // the frames the tips stood highest in
    for (int frame = 1; frame <= 400; ++frame) {
        if (heights[frame] > heights[frame - 1] && heights[frame + 1] < heights[frame]) {
            topFrames.push_back(frame);
        }
    }
    ASSERT_GE(topFrames.size(), 3u);
    for (std::size_t k = 1; k < topFrames.size(); ++k) {
        EXPECT_EQ(topFrames[k] - topFrames[k - 1], 62);
    }
    EXPECT_EQ(topFrames[0], 31);
    EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 0.31f, 1e-5);
    EXPECT_GT(*std::min_element(heights.begin(), heights.end()), -1e-5);
}

TEST(SeagullFlight, NeverInitializedGullStandsStill) {
    CSeagull gull;
    gull.SetFlightAngle(30);
    gull.Animate();
    gull.UpdateSound();  // no soundscape either: must not fail
    EXPECT_EQ(gull.m_size.y, 0.0f);

    // Heard once initialized, it has not moved on: one step from 30.
    HeardGull heard(30, false);
    heard.gull.Animate();
    heard.gull.SetCryFrame(g_frameCount);
    heard.gull.UpdateSound();
    EXPECT_TRUE(heard.world.fake.Calls().empty());
    heard.gull.Initialize();
    ExpectHeardAt(heard.Frame(), 30.1);
}

TEST(FrameCounter, RunsFrom0To1999AndWraps) {
    g_frameCount = 0;
    CountFrame();
    EXPECT_EQ(g_frameCount, 1);
    g_frameCount = 1998;
    CountFrame();
    EXPECT_EQ(g_frameCount, 1999);
    CountFrame();
    EXPECT_EQ(g_frameCount, 0);
}

}  // namespace
