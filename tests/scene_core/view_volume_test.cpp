// What the view volume test may leave out: only geometry wholly beyond one plane, never a
// shape that reaches into the view from outside, however its corners lie.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/frame_clip.h"
#include "render/render_state.h"
#include "render/view_volume.h"
#include "tests/support/glx_window_test.h"

namespace {

class ViewVolume : public GlxWindowTest {
protected:
    void SetUp() override {
        // The eye at the origin looking down -z, 45 degrees high, 4 : 3, near 4, far 4000.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 4.0 / 3.0, 4.0, 4000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

TEST_F(ViewVolume, LeavesOutOnlyWhatLiesBeyondOnePlane) {
    struct Case {
        const char* name;
        CVector low, high;
        bool outside;
    };
    const Case cases[] = {
        {"in front", {-1, -1, -60}, {1, 1, -50}, false},
        {"behind the eye", {-1, -1, 10}, {1, 1, 20}, true},
        {"between the eye and the near plane", {-1, -1, -3}, {1, 1, -1}, true},
        {"beyond the far plane", {-1, -1, -5000}, {1, 1, -4500}, true},
        {"far to the right", {100, -1, -60}, {120, 1, -50}, true},
        {"high above", {-1, 100, -60}, {1, 120, -50}, true},
        // Each corner outside some plane, but not all outside the same one: it crosses the view.
        {"across the view, corners outside", {-200, -1, -60}, {200, 1, -50}, false},
        {"from behind the eye to in front", {-1, -1, 20}, {1, 1, -20}, false},
        {"around the eye", {-10, -10, -10}, {10, 10, 10}, false},
    };
    for (const Case& c : cases) {
        CVector corners[8];
        tool::BoxCorners(c.low, c.high, corners);
        EXPECT_EQ(tool::OutsideView(corners, 8), c.outside) << c.name;
    }
}

TEST_F(ViewVolume, ReadsTheMatricesInForce) {
    CVector corners[8];
    tool::BoxCorners({-1, -1, -60}, {1, 1, -50}, corners);
    // Turned half round, the box in front lies behind; an extra matrix moves it back again.
    glRotatef(180, 0, 1, 0);
    EXPECT_TRUE(tool::OutsideView(corners, 8));
    const float turnBack[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(tool::OutsideView(corners, 8, turnBack));
}

}  // namespace

namespace {

class KeptView : public GlxWindowTest {};

// The frame works with the view it keeps instead of reading GL's back: the two must agree to
// the bit, from the start view, over many turns and climbs, to far outside the box.
TEST_F(KeptView, LookAtGivesGlsOwnNumbers) {
    glMatrixMode(GL_MODELVIEW);
    std::srand(5);
    const auto any = [](float range) { return (static_cast<float>(std::rand()) / RAND_MAX * 2 - 1) * range; };
    int cases = 0;
    for (int k = 0; k < 2000; ++k) {
        CVector eye(0, 47, 0), target(1, 47, 1);
        if (k > 0) {
            eye = CVector(any(400), 24 + any(200), any(400));
            const float turn = any(3.2f);
            target = CVector(eye.x + std::sqrt(2.0f) * std::cos(turn), eye.y + any(8),
                             eye.z + std::sqrt(2.0f) * std::sin(turn));
        }
        const CVector up(0, 1, 0);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        float kept[16];
        tool::LookAtView(eye, target, up, kept);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(std::memcmp(&gl[i], &kept[i], sizeof(float)), 0)
                << "case " << k << " element " << i << ": " << gl[i] << " against " << kept[i];
        ++cases;
    }
    EXPECT_EQ(cases, 2000);
}

}  // namespace

namespace {

class KeptModelView : public GlxWindowTest {
protected:
    void TearDown() override {
        tool::ModelView::Forget();
        GlxWindowTest::TearDown();
    }
};

// Inside a frame the elements' matrices are kept as GL computes them: after every step the
// scene takes (a move, a turn about one axis either way, a shadow's projective product, a push
// and a pop) the record must hold GL's own numbers.
TEST_F(KeptModelView, EveryStepGivesGlsOwnNumbers) {
    glMatrixMode(GL_MODELVIEW);
    std::srand(7);
    const auto any = [](float range) { return (static_cast<float>(std::rand()) / RAND_MAX * 2 - 1) * range; };
    const auto expectGls = [](const char* step, int k) {
        ASSERT_TRUE(tool::ModelView::Known()) << step;
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        float kept[16];
        tool::ModelView::Current(kept);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(std::memcmp(&gl[i], &kept[i], sizeof(float)), 0)
                << step << ", case " << k << " element " << i << ": " << gl[i] << " against " << kept[i];
    };
    for (int k = 0; k < 300; ++k) {
        const CVector eye(any(400), 24 + any(200), any(400));
        const CVector target(eye.x + any(2), eye.y + any(2), eye.z + any(2));
        const CVector up(0, 1, 0);
        tool::ModelView::LoadIdentity();
        expectGls("identity", k);
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
        float view[16];
        tool::LookAtView(eye, target, up, view);
        tool::ModelView::Left(view);
        expectGls("look-at", k);
        tool::ModelView::Push();
        tool::ModelView::Translate(any(200), any(60), any(200));
        expectGls("move", k);
        const float axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
        for (const auto& axis : axes) {
            tool::ModelView::Rotate(any(360), axis[0], axis[1], axis[2]);
            expectGls("turn", k);
        }
        tool::ModelView::Rotate(90, 0, 1, 0);
        tool::ModelView::Rotate(6, 1, 0, 0);
        expectGls("the scene's own turns", k);
        tool::ModelView::Push();
        float shadow[16];
        for (float& e : shadow) e = any(2);
        tool::ModelView::Multiply(shadow);
        expectGls("shadow", k);
        tool::ModelView::Translate(any(20), any(20), any(20));
        expectGls("move after the shadow", k);
        tool::ModelView::Pop();
        expectGls("first pop", k);
        tool::ModelView::Pop();
        expectGls("second pop", k);
    }
    // Outside a frame the record knows nothing and GL is asked.
    tool::ModelView::Forget();
    EXPECT_FALSE(tool::ModelView::Known());
}

}  // namespace
