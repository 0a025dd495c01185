// The scene in a real OpenGL context (Mesa's software renderer under Xvfb): the light as the
// loading screen's matrix places it, and the start view with its sky above the horizon and
// its land below.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/platform/resources.h"
#include "glx_test_window.h"
#include "scene/scene.h"
#include "scripted_input.h"

namespace {

struct Colour {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the rows from..to (counted from the top of the picture), columns left..right.
Colour MeanOf(const std::vector<unsigned char>& pixels, int fromTop, int toTop, int left = 0,
              int right = GlxTestWindow::kWidth - 1) {
    Colour sum;
    long count = 0;
    for (int top = fromTop; top <= toTop; ++top) {
        const int row = GlxTestWindow::kHeight - 1 - top;
        for (int x = left; x <= right; ++x) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(row) * GlxTestWindow::kWidth + x) * 3];
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
            ++count;
        }
    }
    return {sum.r / count, sum.g / count, sum.b / count};
}

double Distance(const Colour& a, const Colour& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++count;
    return count;
}

// The model-view matrix the loading screen leaves behind: a translation by (-3, 0, -8) and the
// advance of the printed text along x (scene units).
constexpr float kTextAdvance = 7.25f;

class SceneInContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_window = std::make_unique<GlxTestWindow>();
        s_input = std::make_unique<ScriptedInput>();
        s_scene = std::make_unique<CScene>();
        glLoadIdentity();
        glTranslatef(-3.0f, 0.0f, -8.0f);
        glTranslatef(kTextAdvance, 0.0f, 0.0f);
        // No soundscape: every element then keeps quiet, and the picture is the same.
        s_initResult = s_scene->Init(nullptr, nullptr, nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
    }
    static void TearDownTestSuite() {
        s_scene.reset();
        s_input.reset();
        s_window.reset();
    }

    static std::vector<unsigned char> Frame() {
        s_scene->RenderFrame();
        glFinish();
        return GlxTestWindow::ReadBack();
    }

    static std::unique_ptr<GlxTestWindow> s_window;
    static std::unique_ptr<ScriptedInput> s_input;
    static std::unique_ptr<CScene> s_scene;
    static BOOL s_initResult;
};
std::unique_ptr<GlxTestWindow> SceneInContext::s_window;
std::unique_ptr<ScriptedInput> SceneInContext::s_input;
std::unique_ptr<CScene> SceneInContext::s_scene;
BOOL SceneInContext::s_initResult = 0;

TEST_F(SceneInContext, InitSetsTheGlobalStateAndLightZero) {
    ASSERT_EQ(s_initResult, 1);
    ASSERT_EQ(s_scene->m_objects.size(), 22u);
    EXPECT_EQ(s_scene->m_objects[0], s_scene.get());
    EXPECT_EQ(s_scene->m_objects[1], &s_scene->m_sky);
    EXPECT_EQ(s_scene->m_objects[2], &s_scene->m_terrain);
    EXPECT_EQ(s_scene->m_objects[3], &s_scene->m_light);
    EXPECT_EQ(s_scene->m_objects[7], &s_scene->m_raft);
    EXPECT_EQ(s_scene->m_objects[8], &s_scene->m_ocean);
    EXPECT_EQ(s_scene->m_objects[21], &s_scene->m_seagulls[9]);

    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLfloat alphaReference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    EXPECT_FLOAT_EQ(alphaReference, 0.5f);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);

    GLfloat ambient[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    for (float value : ambient) EXPECT_FLOAT_EQ(value, 1.0f);
    // Eye coordinates: the world position moved by the loading screen's matrix.
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 1000.0f - 3.0f + kTextAdvance);
    EXPECT_FLOAT_EQ(position[1], 1000.0f);
    EXPECT_FLOAT_EQ(position[2], 1000.0f - 8.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
}

TEST_F(SceneInContext, StartViewHasSkyAboveTheHorizonAndLandBelow) {
    ASSERT_EQ(s_initResult, 1);
    const auto start = Frame();
    if (const char* artifacts = std::getenv("PALMCREST_ARTIFACTS")) {
        std::filesystem::create_directories(artifacts);
        GlxTestWindow::SavePpm(std::string(artifacts) + "/scene_core_start_view.ppm", start);
    }
    // The palm the eye starts in reaches into the top left corner; the top right is open sky.
    const Colour black;
    const Colour top = MeanOf(start, 0, 40, 400);
    const Colour bottom = MeanOf(start, 560, 599);
    EXPECT_GT(Distance(top, black), 60) << "nothing drawn above the horizon";
    EXPECT_GT(Distance(bottom, black), 60) << "nothing drawn below the horizon";
    EXPECT_GT(top.b, top.r) << "the sky is bluer than it is red";

    // Without the sky the top of the picture is the black clear colour.
    s_scene->ToggleElement(0);
    const auto noSky = Frame();
    s_scene->ToggleElement(0);
    EXPECT_LT(Distance(MeanOf(noSky, 0, 40, 400), black), 5);
    // Without the land, the sea and the sky behind it fill the bottom instead.
    s_scene->ToggleElement(1);
    const auto noLand = Frame();
    s_scene->ToggleElement(1);
    EXPECT_GT(Distance(MeanOf(noLand, 560, 599), bottom), 30) << "the land is not what fills the bottom";
    // Showing both again restores them (the gulls and the tide move meanwhile, so only the means).
    const auto again = Frame();
    EXPECT_LT(Distance(MeanOf(again, 0, 40, 400), top), 5);
    EXPECT_LT(Distance(MeanOf(again, 560, 599), bottom), 5);
}

TEST_F(SceneInContext, WireframeDrawsTheLandAsLines) {
    ASSERT_EQ(s_initResult, 1);
    s_scene->ToggleElement(0);  // no sky: the gaps between the lines stay black
    const auto filled = Frame();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const auto lines = Frame();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    s_scene->ToggleElement(0);
    const Colour black;
    EXPECT_GT(Distance(MeanOf(filled, 560, 599), MeanOf(lines, 560, 599)), 30);
    EXPECT_LT(Distance(MeanOf(lines, 560, 599), black), Distance(MeanOf(filled, 560, 599), black));
}

TEST_F(SceneInContext, HoldingUpFliesForward) {
    ASSERT_EQ(s_initResult, 1);
    const auto before = Frame();
    const CVector eye = s_scene->m_position;
    s_input->held = {platform::VK_UP};
    for (int i = 0; i < 5; ++i) Frame();
    s_input->held.clear();
    const auto after = Frame();
    EXPECT_FLOAT_EQ(s_scene->m_position.x, eye.x + 20);
    EXPECT_FLOAT_EQ(s_scene->m_position.z, eye.z + 20);
    EXPECT_GT(DifferingPixels(before, after), 10000);
}

// A scene whose binary lacks one sky bitmap: one message, and Init reports failure.
TEST_F(SceneInContext, MissingTextureIsReportedOnceAndInitFails) {
    std::vector<platform::EmbeddedResource> withoutBitmap;
    for (const platform::EmbeddedResource& entry : platform::EmbeddedResourceTable())
        if (!(std::string_view(entry.type) == "BITMAP" && entry.id == 105)) withoutBitmap.push_back(entry);
    ASSERT_LT(withoutBitmap.size(), platform::EmbeddedResourceTable().size()) << "bitmap 105 not embedded";
    platform::SetResourceTableForTesting(withoutBitmap);
    CScene scene;
    ::testing::internal::CaptureStderr();
    const BOOL result = scene.Init(nullptr, nullptr, nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
    const std::string reported = ::testing::internal::GetCapturedStderr();
    platform::SetResourceTableForTesting({});
    EXPECT_EQ(result, 0);
    const std::string message = "Error: LoadImageResource failed in method: tool::LoadTexture line: 257";
    EXPECT_EQ(reported, message + "\n");
    // The scene still renders without failing; what it holds is drawn, the rest is not.
    scene.RenderFrame();
}

}  // namespace
