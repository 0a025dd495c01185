// The camera's moves, turns, limits, mouse look and listener, against the numbers of the
// start-up view: eye (0, 47, 0) looking at (1, 47, 1), speed 4.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/terrain.h"
#include "scripted_input.h"
#include "tests/support/sound_world.h"

namespace {

// Drives a camera through scripted keys and cursor positions and compares the resulting eye,
// target and listener with worked numbers. The fixture gives each test a fresh camera at the
// start-up view; the test sets keys, cursor or terrain, then calls steps such as ReadKeys,
// MouseLook or ApplyLimits. The view vector, target minus eye, is not normalised, so a step moves
// the eye by that vector times the speed. Order matters for the limits: ApplyLimits records flags
// that the following Move obeys.
class TestCamera : public CCamera {};

// A terrain whose every sample has the same height.
void FlatField(CTerrain& terrain, std::uint8_t height) {
    // With 456 samples a side, the square covers -228 up to but not including 228 on x and z, and
    // the world's origin falls on column 228, row 228.
    terrain.SetPosition(-228, 0, -228);
    terrain.m_heightField = std::make_unique<std::uint8_t[]>(CTerrain::kFieldBytes);
    std::memset(terrain.m_heightField.get(), height, CTerrain::kFieldBytes);
}

// The camera is seen where it hands the listener to the soundscape (over the recording fake):
// a frame with no key held gives the eye; and since a full step along the view vector ends on
// the point looked at, one step there and back gives the target.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera.SetCamera(0, 47, 0, 1, 47, 1, 0, 1, 0);
        camera.SetViewSize(800, 600);
        camera.SetSpeed(4.0f);
        camera.SetSound(world.scape.get());
    }
    CVector Eye() {
        input.held.clear();
        camera.Animate();
        const float* listener = world.scape->GetListenerPosition();
        return CVector(listener[0], listener[1], listener[2]);
    }
    CVector Target() {
        camera.Move(1);
        const CVector target = Eye();
        camera.Move(-1);
        return target;
    }
    void ExpectEye(float x, float y, float z) {
        const CVector eye = Eye();
        EXPECT_FLOAT_EQ(eye.x, x);
        EXPECT_FLOAT_EQ(eye.y, y);
        EXPECT_FLOAT_EQ(eye.z, z);
    }
    void ExpectTarget(float x, float y, float z) {
        const CVector target = Target();
        EXPECT_NEAR(target.x, x, 1e-4);
        EXPECT_NEAR(target.y, y, 1e-4);
        EXPECT_NEAR(target.z, z, 1e-4);
    }
    // The horizontal turn of the view from the start-up diagonal, radians.
    double TurnFromTheDiagonal() {
        const CVector target = Target();
        return std::atan2(target.z, target.x) - std::atan2(1.0, 1.0);
    }

    ScriptedInput input;
    scene_test::SoundWorld world;
    TestCamera camera;
};

TEST_F(CameraTest, OneUpFrameMovesEyeAndTargetAlongTheViewVector) {
    input.held = {platform::VK_UP};
    camera.ReadKeys();
    ExpectEye(4, 47, 4);
    ExpectTarget(5, 47, 5);
}

TEST_F(CameraTest, OneLeftFrameTurnsByOneEightiethOfTheSpeed) {
    input.held = {platform::VK_LEFT};
    camera.ReadKeys();
    const double a = 0.05;
    ExpectEye(0, 47, 0);
    ExpectTarget(static_cast<float>(std::cos(a) + std::sin(a)), 47, static_cast<float>(std::cos(a) - std::sin(a)));
    ExpectTarget(1.0487f, 47, 0.9488f);
}

TEST_F(CameraTest, UpAndDownTogetherCancelInsideTheBox) {
    input.held = {platform::VK_UP, platform::VK_DOWN};
    camera.ReadKeys();
    ExpectEye(0, 47, 0);
}

TEST_F(CameraTest, BoundsAreOvershotByOneStepThenBlockOnlyOutwardSteps) {
    struct Case {
        const char* name;
        float startX;
        float endX;  // after ApplyLimits and a second forward step
    };
    // x = 300 exactly is not beyond; the flag describes the position before the step.
    const Case cases[] = {
        {"from 298, overshoots to 302 then stops", 298, 302},
        {"from 300, steps to 304 then stops", 300, 304},
        {"from 292, reaches 296 then 300", 292, 300},
    };
    for (const Case& c : cases) {
        camera.SetCamera(c.startX, 47, 0, c.startX + 1, 47, 1, 0, 1, 0);
        camera.ApplyLimits();
        camera.Move(4);
        camera.ApplyLimits();
        camera.Move(4);
        const CVector eye = Eye();
        EXPECT_FLOAT_EQ(eye.x, c.endX) << c.name;
        EXPECT_FLOAT_EQ(eye.z, 8) << c.name;  // the other axis still moves
    }
}

TEST_F(CameraTest, BeyondTheBoundUpAndDownTogetherDriftBackInside) {
    camera.SetCamera(302, 47, 0, 303, 47, 1, 0, 1, 0);
    camera.ApplyLimits();
    input.held = {platform::VK_UP, platform::VK_DOWN};
    camera.ReadKeys();
    ExpectEye(298, 47, 0);
}

TEST_F(CameraTest, LowerBoundBlocksDescentBelowTwentyFour) {
    camera.SetCamera(250, 23, 0, 251, 22, 0, 0, 1, 0);  // beside the terrain, looking down
    camera.ApplyLimits();
    camera.Move(4);  // the descent is blocked, the step along x is not
    ExpectEye(254, 23, 0);
    camera.Move(-4);  // backwards climbs
    ExpectEye(250, 27, 0);
}

TEST_F(CameraTest, LookingFullyUpOneStepClimbsThirtyTwo) {
    camera.SetCamera(0, 47, 0, 1, 55, 1, 0, 1, 0);
    camera.Move(4);
    ExpectEye(4, 79, 4);
}

TEST_F(CameraTest, TheEyeIsLiftedTenUnitsAboveTheSampleUnderIt) {
    CTerrain terrain;
    FlatField(terrain, 30);
    camera.SetTerrain(&terrain);
    struct Case {
        const char* name;
        float x, y, z;
        float liftedY;
    };
    const Case cases[] = {
        {"below the clearance", 10, 35, -20, 40},
        {"just above it", 10, 40.5f, -20, 40.5f},
        {"at the square's low edge", -228, 30, -228, 40},
        {"just outside the square", 228, 30, 0, 30},
        {"far outside", 250, 26, 250, 26},
    };
    for (const Case& c : cases) {
        camera.SetCamera(c.x, c.y, c.z, c.x + 1, c.y + 2, c.z + 1, 0, 0, 1);
        camera.ApplyLimits();
        if (c.liftedY != c.y) {
            // The up vector reaches only the view set in GL.
            EXPECT_FLOAT_EQ(camera.m_up.z, 0) << c.name;
        }
        const CVector eye = Eye();
        EXPECT_FLOAT_EQ(eye.y, c.liftedY) << c.name;
        EXPECT_FLOAT_EQ(eye.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(Target().y, c.liftedY + 2) << c.name;  // raised by as much
    }
}

TEST_F(CameraTest, LiftReadsTheSampleAtTheTruncatedEye) {
    CTerrain terrain;
    FlatField(terrain, 0);
    terrain.m_heightField[(228 - 1) * 456 + 228 + 5] = 37;  // column 233, row 227
    camera.SetTerrain(&terrain);
    camera.SetCamera(5.9f, 20, -1.5f, 6.9f, 20, -0.5f, 0, 1, 0);
    camera.ApplyLimits();
    EXPECT_FLOAT_EQ(Eye().y, 47);
}

TEST_F(CameraTest, MouseThreeHundredPixelsRightTurnsPointThreeRadiansAndRecentres) {
    camera.m_bMouseLook = 1;
    const platform::POINT centre{100 + 400, 50 + 300};
    input.cursor = {centre.x + 300, centre.y};
    camera.MouseLook();
    ASSERT_EQ(input.cursorMoves.size(), 1u);
    EXPECT_EQ(input.cursorMoves[0].x, centre.x);
    EXPECT_EQ(input.cursorMoves[0].y, centre.y);
    EXPECT_NEAR(TurnFromTheDiagonal(), 0.3, 1e-5);  // towards +z: a turn to the right
    EXPECT_FLOAT_EQ(Target().y, 47);
}

TEST_F(CameraTest, OnADesktopScaledByTwoTheMouseTurnsPerLogicalPixel) {
    // Twice the device pixels each way: the view and the cursor's travel are both doubled.
    input.dpi = 192;
    camera.SetViewSize(1600, 1200);
    camera.m_bMouseLook = 1;
    const platform::POINT centre{100 + 800, 50 + 600};
    input.cursor = {centre.x + 600, centre.y - 1000};  // 300 logical pixels right, 500 up
    camera.MouseLook();
    ASSERT_EQ(input.cursorMoves.size(), 1u);
    EXPECT_EQ(input.cursorMoves[0].x, centre.x);
    EXPECT_EQ(input.cursorMoves[0].y, centre.y);
    EXPECT_NEAR(TurnFromTheDiagonal(), 0.3, 1e-5);
    EXPECT_FLOAT_EQ(Target().y, 48);
}

TEST_F(CameraTest, MouseUpLooksUpWithinEightUnits) {
    camera.m_bMouseLook = 1;
    input.cursor = {500, 350 - 1000};  // 1000 pixels up: +2 units
    camera.MouseLook();
    EXPECT_FLOAT_EQ(Target().y, 49);
    input.cursor = {500, 350 - 10000};  // far more than the limit
    camera.MouseLook();
    EXPECT_FLOAT_EQ(Target().y, 55);
    input.cursor = {500, 350 + 20000};
    camera.MouseLook();
    EXPECT_FLOAT_EQ(Target().y, 39);
}

TEST_F(CameraTest, CursorOnTheCentreOrMouseLookOffDoesNothing) {
    input.cursor = {500, 350};
    camera.m_bMouseLook = 1;
    camera.MouseLook();
    // The cursor is moved off the centre next, so only this switch can prevent a turn.
    camera.m_bMouseLook = 0;
    input.cursor = {900, 900};
    camera.MouseLook();
    EXPECT_TRUE(input.cursorMoves.empty());
    ExpectTarget(1, 47, 1);
}

// The listener the camera stores, as the raft's slot hands it to the audio library.
TEST_F(CameraTest, AnimateStoresTheListenerEveryFrame) {
    camera.Animate();
    const std::string listener = world.Listener(static_cast<int>(SoundSlot::Raft));
    world.scape->UpdateListener(SoundSlot::Raft);
    EXPECT_EQ(world.fake.Calls(), (std::vector<std::string>{listener + ".SetPosition(0, 47, 0, 0)",
                                                            listener + ".SetOrientation(-1, 0, -1, 0, 1, 0, 0)"}));

    input.held = {platform::VK_UP};
    camera.Animate();
    EXPECT_FLOAT_EQ(world.scape->GetListenerPosition()[0], 4);
    EXPECT_FLOAT_EQ(world.scape->GetListenerPosition()[2], 4);
}

}  // namespace
