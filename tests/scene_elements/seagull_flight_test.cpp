// The gull's flight, heading and wing beat, and the shared frame counter, without sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/seagull.h"

namespace {

// A gull centred at (10, 80, -20), its sound distances set, standing still on its path.
struct Gull : CSeagull {
    Gull(float angle) {
        SetPosition(10, 80, -20);
        m_bAnimated = 1;
        m_bInitialized = 1;
        SetFlightAngle(angle);
        m_flightSpeed = 0;
    }
};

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
        Gull gull(c.angle);
        gull.Animate();
        EXPECT_NEAR(gull.m_offsetX, c.offsetX, 1e-3) << "A = " << c.angle;
        EXPECT_NEAR(gull.m_offsetZ, c.offsetZ, 1e-3) << "A = " << c.angle;
        EXPECT_NEAR(gull.m_angle, c.heading, 1e-3) << "A = " << c.angle;
        EXPECT_NEAR(CSeagull::Heading(c.angle), c.heading, 1e-3) << "A = " << c.angle;
    }
}

TEST(SeagullFlight, FullTurnDropsTheExcess) {
    Gull gull(360);
    gull.Animate();  // exactly 360 is not past a full turn
    EXPECT_EQ(gull.m_flightAngle, 360.0f);
    gull.m_flightSpeed = 0.1f;
    gull.Animate();
    EXPECT_EQ(gull.m_flightAngle, 0.0f);
    EXPECT_NEAR(gull.m_offsetX, 0, 1e-5);

    Gull stepping(359.95f);
    stepping.m_flightSpeed = 0.1f;
    stepping.Animate();
    EXPECT_EQ(stepping.m_flightAngle, 0.0f);
}

TEST(SeagullFlight, AdvancesByItsSpeedEachFrame) {
    Gull gull(10);
    gull.m_flightSpeed = 0.1f;
    for (int frame = 0; frame < 100; ++frame) {
        gull.Animate();
    }
    EXPECT_NEAR(gull.m_flightAngle, 20.0f, 1e-3);
}

TEST(SeagullFlight, WingsBeatBetweenZeroAnd031Every62Frames) {
    Gull gull(0);
    std::vector<int> topFrames;
    float low = 0;
    float high = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        const float speedBefore = gull.m_wingSpeed;
        gull.Animate();
        if (speedBefore > 0 && gull.m_wingSpeed < 0) {
            topFrames.push_back(frame);
        }
        low = std::min(low, gull.m_size.y);
        high = std::max(high, gull.m_size.y);
    }
    ASSERT_GE(topFrames.size(), 3u);
    for (std::size_t k = 1; k < topFrames.size(); ++k) {
        EXPECT_EQ(topFrames[k] - topFrames[k - 1], 62);
    }
    EXPECT_EQ(topFrames[0], 31);
    EXPECT_NEAR(high, 0.31f, 1e-5);
    EXPECT_GT(low, -1e-5);
}

TEST(SeagullFlight, NeverInitializedGullStandsStill) {
    CSeagull gull;
    gull.SetFlightAngle(30);
    gull.Animate();
    gull.UpdateSound();
    EXPECT_EQ(gull.m_flightAngle, 30.0f);
    EXPECT_EQ(gull.m_size.y, 0.0f);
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
