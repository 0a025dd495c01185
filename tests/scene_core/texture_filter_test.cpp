// A quad that may switch its texture to a plain GL_LINEAR minifying filter where it is seen
// magnified draws exactly what the mipmapped filter draws, from close up, where it switches,
// to far away, where the finer levels take over. Its texture's levels have different colours,
// so a minified pixel sampled from level 0 would show.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>
#include <vector>

#include "render/render_state.h"
#include "render/texture_filter.h"
#include "scene/textured_quad.h"
#include "tests/support/glx_window_test.h"

namespace {

constexpr int kSide = 64;

// Level 0 a chequer of 4-texel squares; every smaller level plain red.
GLuint MakeTexture(GLenum minFilter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (int level = 0, side = kSide; side >= 1; ++level, side /= 2) {
        std::vector<unsigned char> texels(static_cast<std::size_t>(side) * side * 3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                unsigned char* t = &texels[(static_cast<std::size_t>(y) * side + x) * 3];
                const bool light = ((x / 4 + y / 4) % 2) == 0;
                t[0] = level == 0 ? (light ? 230 : 20) : 255;
                t[1] = level == 0 ? (light ? 230 : 60) : 0;
                t[2] = level == 0 ? (light ? 230 : 90) : 0;
            }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// The quad of every test: 40 x 40 units facing +z around the origin, the texture once on it.
const CVector kCorners[4] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void SetQuad(CTexturedQuad& quad, GLuint texture) {
    CTexCorner corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = CTexCorner(kCorners[k].x, kCorners[k].y, kCorners[k].z, kTexCoords[k][0], kTexCoords[k][1]);
    quad.SetCorners(corners[0], corners[1], corners[2], corners[3]);
    quad.SetTexture(texture);
}

struct Pose {
    const char* name;
    float distance;  // eye to the quad's centre
    float yaw;       // degrees the quad is turned away from facing the eye
    int viewport;    // side of the square viewport, pixels
    bool linear;     // whether the quad may be drawn with GL_LINEAR there
};

// The eye looking at the quad from the pose, in a square viewport.
void Place(const Pose& pose) {
    glViewport(0, 0, pose.viewport, pose.viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 4.0, 4000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -pose.distance);
    glRotatef(pose.yaw, 0, 1, 0);
}

class LinearWhenMagnified : public GlxWindowTest {
protected:
    // The quad, 40 x 40 units with the texture once, drawn alone at the pose; the filter in force
    // after it is drawn goes to *filter.
    static std::vector<unsigned char> Draw(CTexturedQuad& quad, const Pose& pose, GLint* filter) {
        Place(pose);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        quad.DrawQuad();
        glBindTexture(GL_TEXTURE_2D, quad.m_texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glFinish();
        return GlxTestWindow::ReadBack();
    }
};

TEST_F(LinearWhenMagnified, DrawsWhatTheMipmapsDraw) {
    // 64 texels over 40 units and 966 pixels per unit at unit depth (an 800-pixel viewport): a
    // face-on quad is magnified up to about 600 units away, and switched up to about 510.
    const Pose poses[] = {
        {"close, face on", 30, 0, 800, true},    {"close, turned", 40, 60, 800, true},
        {"middle distance", 300, 20, 800, true}, {"magnified, inside the margin", 560, 0, 800, false},
        {"just minified", 800, 0, 800, false},   {"far, finer levels", 2500, 0, 800, false},
        {"grazing", 60, 88, 800, false},         {"small viewport", 300, 0, 100, false},
        {"behind the eye", -50, 0, 800, true},
    };
    for (const GLenum own : {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_NEAREST}) {
        CTexturedQuad reference;
        CTexturedQuad switching;
        for (CTexturedQuad* quad : {&reference, &switching}) SetQuad(*quad, MakeTexture(own));
        switching.SetLinearWhenMagnified();
        for (const Pose& pose : poses) {
            GLint referenceFilter = 0;
            GLint switchingFilter = 0;
            const auto expected = Draw(reference, pose, &referenceFilter);
            const auto drawn = Draw(switching, pose, &switchingFilter);
            EXPECT_EQ(referenceFilter, static_cast<GLint>(own)) << pose.name;
            EXPECT_EQ(switchingFilter, pose.linear ? GL_LINEAR : static_cast<GLint>(own)) << pose.name;
            EXPECT_TRUE(drawn == expected) << pose.name;
        }
    }
    glViewport(0, 0, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
}

bool Magnified(const float texCoords[4][2] = kTexCoords, bool outlines = false) {
    tool::QuadView view;
    return tool::ViewQuad(kCorners, texCoords, view, outlines) && tool::SeenMagnified(view, kSide, kSide);
}

TEST_F(LinearWhenMagnified, OutlinesAndShadowsKeepTheOwnFilter) {
    const Pose close = {"close", 30, 0, 800, true};
    Place(close);
    EXPECT_TRUE(Magnified());
    EXPECT_FALSE(Magnified(kTexCoords, true));
    // A point light's flattening matrix is projective.
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, -0.001f, 0, 0, 1, 0, 0, 0, 0, 1};
    glMultMatrixf(projective);
    EXPECT_FALSE(Magnified());
    // Corners that are not evenly textured.
    Place(close);
    const float skewed[4][2] = {{0, 0}, {1, 0}, {0.5f, 1}, {0, 1}};
    EXPECT_FALSE(Magnified(skewed));
    glViewport(0, 0, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
}

// Transparent but for a small opaque patch in the middle, a lone 2 x 2 patch that passes a reference
// of 0.5 only just, and a patch at the corner where the repeating texture wraps (its texels
// blend into the quad's other corners).
GLuint MakeCutoutTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<unsigned char> texels(static_cast<std::size_t>(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool middle = x >= 28 && x < 34 && y >= 30 && y < 33;
            const bool lone = x >= 20 && x < 22 && y >= 38 && y < 40;
            const bool corner = x >= kSide - 2 && y >= kSide - 1;
            unsigned char* t = &texels[(static_cast<std::size_t>(y) * kSide + x) * 4];
            t[0] = static_cast<unsigned char>(x * 4);
            t[1] = static_cast<unsigned char>(y * 4);
            t[2] = 200;
            t[3] = middle || corner ? 255 : (lone ? 129 : 0);
        }
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

TEST_F(LinearWhenMagnified, CutOutPixelsAreLeftOutAndTheRestIsTheSame) {
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    tool::RenderState::Forget();  // set here behind the render state's back
    CTexturedQuad reference;
    CTexturedQuad cut;
    for (CTexturedQuad* quad : {&reference, &cut}) SetQuad(*quad, MakeCutoutTexture());
    cut.SetLinearWhenMagnified();
    glBindTexture(GL_TEXTURE_2D, cut.m_texture);
    cut.SetCutout(tool::Cutout::FromBoundTexture(0.5f));
    tool::RenderState::Forget();
    ASSERT_NE(cut.m_pCutout, nullptr);
    reference.SetLinearWhenMagnified();  // the same filters, drawn whole
    const Pose poses[] = {
        {"close, face on", 30, 0, 800, true},    {"close, turned", 40, 60, 800, true},
        {"corner in view", 25, -30, 800, true},  {"whole, close", 60, 0, 800, true},
        {"middle distance", 300, 20, 800, true}, {"minified", 2500, 0, 800, false},
        {"small viewport", 300, 0, 100, false},
    };
    int leftOut = 0;
    for (const Pose& pose : poses) {
        GLint filter = 0;
        const auto expected = Draw(reference, pose, &filter);
        const auto drawn = Draw(cut, pose, &filter);
        EXPECT_TRUE(drawn == expected) << pose.name;
        // How much of the window the cut quad may still touch.
        Place(pose);
        tool::QuadView view;
        int box[4];
        if (tool::ViewQuad(kCorners, kTexCoords, view) && tool::CutoutBox(view, *cut.m_pCutout, box)) ++leftOut;
    }
    // Close up, most of the quad is left out.
    EXPECT_GE(leftOut, 3);
    // Seen whole, the quad keeps its whole box: the wrapped corner's texels reach its other corners.
    Place({"whole", 60, 0, 800, true});
    tool::QuadView view;
    int box[4];
    ASSERT_TRUE(tool::ViewQuad(kCorners, kTexCoords, view));
    EXPECT_FALSE(tool::CutoutBox(view, *cut.m_pCutout, box));
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    tool::RenderState::Forget();
    glViewport(0, 0, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
}

}  // namespace
