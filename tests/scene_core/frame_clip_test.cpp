// What the frame may leave out, from plain data: the rectangle that holds the shadows, the rows
// a sea seen from above covers, and whether the near plane lies above the sea.

#include <gtest/gtest.h>

#include <cmath>

#include "render/frame_clip.h"

namespace {

// The program's projection (45 degrees high, near 4, far 4000) for an 800 x 600 window, as the
// look-at and the perspective build it, and the view from eye towards target.
tool::FrameView Frame(const CVector& eye, const CVector& target) {
    tool::FrameView frame;
    tool::LookAtView(eye, target, CVector(0, 1, 0), frame.view);
    const double radians = 45.0 / 2 * 3.14159265358979323846 / 180;
    const double cotangent = std::cos(radians) / std::sin(radians);
    float* p = frame.projection;
    p[0] = static_cast<float>(cotangent / (800.0 / 600.0));
    p[5] = static_cast<float>(cotangent);
    p[10] = static_cast<float>(-(4000.0 + 4.0) / (4000.0 - 4.0));
    p[11] = -1;
    p[14] = static_cast<float>(-2 * 4.0 * 4000.0 / (4000.0 - 4.0));
    frame.viewport[2] = 800;
    frame.viewport[3] = 600;
    return frame;
}

// A flattening onto y = 0 straight down: what a shadow matrix does under a light far above.
constexpr float kDown[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(ShadowScissorBox, HoldsWhatIsInFrontAndNothingBehind) {
    const CVector points[2] = {{-2, 5, -40}, {2, 5, -36}};
    const tool::ShadowCaster caster{points, 2, kDown};
    int box[4] = {};
    // Looking down -z from above the ground: the flattened points lie ahead, below the centre.
    const tool::FrameView ahead = Frame({0, 10, 0}, {0, 10, -1});
    ASSERT_TRUE(tool::ShadowScissorBox(ahead, &caster, 1, box));
    EXPECT_LT(box[0], 400);
    EXPECT_GT(box[0] + box[2], 400);
    EXPECT_LT(box[1] + box[3], 300);
    EXPECT_FALSE(ahead.CoveredBy(box));
    // Looking the other way they lie behind the eye: no box at all, and none without casters.
    EXPECT_FALSE(tool::ShadowScissorBox(Frame({0, 10, 0}, {0, 10, 1}), &caster, 1, box));
    EXPECT_FALSE(tool::ShadowScissorBox(ahead, &caster, 0, box));
}

TEST(QuadCoversRowsBelow, AWideSeaSeenFromAboveCoversTheBottomRows) {
    const float sea[4][3] = {{-2000, 9.5f, 2000}, {2000, 9.5f, 2000}, {2000, 9.5f, -2000}, {-2000, 9.5f, -2000}};
    int row = 0;
    // Level, 40 units above it: the horizon is near the middle, the sea fills what lies below.
    ASSERT_TRUE(tool::QuadCoversRowsBelow(Frame({0, 50, 0}, {1, 50, 1}), sea, row));
    EXPECT_GT(row, 150);
    EXPECT_LE(row, 300);
    // Looking up into the sky the sea meets no window column's bottom.
    EXPECT_FALSE(tool::QuadCoversRowsBelow(Frame({0, 50, 0}, {1, 58, 1}), sea, row));
    // Below the sea, looking level, it covers nothing from beneath.
    EXPECT_FALSE(tool::QuadCoversRowsBelow(Frame({0, 5, 0}, {1, 5, 1}), sea, row));
}

TEST(NearPlaneAbove, OnlyWhenTheWholeNearRectangleIsOverTheSea) {
    // The eye 10 above a level of 9.5 over the middle of the sea, then below it, then beyond it.
    EXPECT_TRUE(tool::NearPlaneAbove(Frame({0, 19.5f, 0}, {1, 19.5f, 1}), 9.5f, 0, 0, 2000, 2000));
    EXPECT_FALSE(tool::NearPlaneAbove(Frame({0, 9, 0}, {1, 9, 1}), 9.5f, 0, 0, 2000, 2000));
    EXPECT_FALSE(tool::NearPlaneAbove(Frame({2500, 19.5f, 0}, {2501, 19.5f, 1}), 9.5f, 0, 0, 2000, 2000));
}

}  // namespace
