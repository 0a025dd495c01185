// The scene in a real OpenGL context (Mesa's software renderer under Xvfb): the light as the
// loading screen's matrix places it, and the start view with its sky above the horizon and
// its land below.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "platform/app_exception.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "render/texture_loader.h"
#include "scene/scene.h"
#include "scripted_input.h"
#include "tests/support/gl_presenting.h"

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
    s_scene->SetWireframe(true);
    const auto lines = Frame();
    s_scene->SetWireframe(false);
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

// Level 0 of the texture bound to GL_TEXTURE_2D, as red-green-blue(-alpha) bytes.
std::vector<unsigned char> TextureLevel0(GLenum format, int width, int height, int components) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * components);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Every level of the texture bound to GL_TEXTURE_2D, as red-green-blue-alpha bytes.
std::vector<std::vector<unsigned char>> TextureLevels() {
    std::vector<std::vector<unsigned char>> levels;
    GLint last = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
    for (GLint level = 0; level <= last; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        levels.push_back(std::move(texels));
    }
    return levels;
}

// A picture prepared ahead uploads the texels, level by level, of one loaded at once, with the
// same parameters; one that is missing fails as it always did, when it is loaded.
TEST_F(SceneInContext, PreparedTextureIsTheLoadedOneAndAMissingOneFailsWhenLoaded) {
    struct Case {
        int id;
        const char* type;
        int isBitmap, clamp;
    };
    for (const Case c : {Case{kPictureSkyTop, nullptr, 1, 1}, Case{kPicturePalmRound, "TGA", 0, 0}}) {
        const GLuint loaded = tool::LoadTexture(c.id, c.type, c.isBitmap, c.clamp);
        const auto expected = TextureLevels();
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        tool::PrepareTexture(c.id, c.type, c.isBitmap);
        tool::PrepareTexture(c.id, c.type, c.isBitmap);  // asked twice, prepared once
        const GLuint prepared = tool::LoadTexture(c.id, c.type, c.isBitmap, c.clamp);
        EXPECT_EQ(TextureLevels(), expected) << c.id;
        GLint preparedWrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &preparedWrap);
        EXPECT_EQ(preparedWrap, wrap) << c.id;
        EXPECT_GT(expected.size(), 5u) << c.id;
        glDeleteTextures(1, &loaded);
        glDeleteTextures(1, &prepared);
    }
    tool::PrepareTexture(9999, nullptr, 1);
    try {
        (void)tool::LoadTexture(9999, nullptr, 1, 0);
        ADD_FAILURE() << "a missing bitmap loaded";
    } catch (CAppException* e) {
        char text[256] = {};
        e->GetErrorMessage(text, sizeof text);
        EXPECT_EQ(std::string(text), "Error: LoadImageResource failed in method: tool::LoadTexture line: 257");
        e->Delete();
    }
}

// The chain's last level is told before the levels arrive, and every level up to it is there:
// the texture is complete and samples as one without the limit.
TEST_F(SceneInContext, TextureStopsAtTheLastLevelOfItsChain) {
    struct Case {
        int width, height, lastLevel;
    };
    for (const Case c : {Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 5, 2}, Case{510, 511, 9}, Case{400, 320, 9}}) {
        tool::CTextureImage bitmap;
        const fixtures::Bytes dib = fixtures::Dib(c.width, c.height);
        ASSERT_EQ(tool::ParseDib(dib.data(), dib.size(), bitmap), 1);
        GLuint name = tool::CreateTexture(bitmap, 0);
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &value);
        EXPECT_EQ(value, c.lastLevel) << c.width << " x " << c.height;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel, GL_TEXTURE_WIDTH, &value);
        EXPECT_EQ(value, 1) << c.width << " x " << c.height;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel, GL_TEXTURE_HEIGHT, &value);
        EXPECT_EQ(value, 1) << c.width << " x " << c.height;
        glDeleteTextures(1, &name);
    }
}

TEST_F(SceneInContext, BitmapRowsUploadWithoutShearAndTgaPixelsKeepTheirChannels) {
    // A 2 x 2 bitmap: rows of 6 bytes of blue-green-red and 2 of padding, bottom row first.
    const fixtures::Bytes dib = [] {
        fixtures::Bytes b = fixtures::Dib(2, 2);
        const std::uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
        std::copy(std::begin(rows), std::end(rows), b.begin() + 40);
        return b;
    }();
    tool::CTextureImage bitmap;
    ASSERT_EQ(tool::ParseDib(dib.data(), dib.size(), bitmap), 1);
    GLuint name = tool::CreateTexture(bitmap, 0);
    EXPECT_EQ(TextureLevel0(GL_RGB, 2, 2, 3), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);
    glDeleteTextures(1, &name);

    // Clamped: both directions to the edge, filters left at their defaults.
    name = tool::CreateTexture(bitmap, 1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST_MIPMAP_LINEAR);
    glDeleteTextures(1, &name);

    // A 32-bit TGA pixel stored as (10, 20, 30, 255) is red 30, green 20, blue 10.
    fixtures::Bytes tga = fixtures::Tga(2, 32, 1, 1);
    const std::uint8_t stored[4] = {10, 20, 30, 255};
    std::copy(std::begin(stored), std::end(stored), tga.begin() + 18);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseTga(tga.data(), tga.size(), image), 1);
    name = tool::CreateTexture(image, 0);
    EXPECT_EQ(TextureLevel0(GL_RGBA, 1, 1, 4), (std::vector<unsigned char>{30, 20, 10, 255}));
    glDeleteTextures(1, &name);

    // A 24-bit TGA of odd width keeps its packed rows.
    fixtures::Bytes rgb = fixtures::Tga(2, 24, 1, 2);
    tool::CTextureImage packed;
    ASSERT_EQ(tool::ParseTga(rgb.data(), rgb.size(), packed), 1);
    name = tool::CreateTexture(packed, 0);
    EXPECT_EQ(TextureLevel0(GL_RGB, 1, 2, 3), (std::vector<unsigned char>{2, 1, 0, 5, 4, 3}));
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);
    glDeleteTextures(1, &name);
}

TEST_F(SceneInContext, EachFrameIsPresentedOnceThroughTheContext) {
    ASSERT_EQ(s_initResult, 1);
    GlxPresenting presenting(*s_window);
    s_scene->m_pGL = &presenting.gl;
    const int frame = g_frameCount;
    EXPECT_EQ(s_scene->RenderFrame(), 1);
    EXPECT_EQ(s_scene->RenderFrame(), 1);
    s_scene->m_pGL = nullptr;
    EXPECT_EQ(presenting.presented, 2);
    EXPECT_EQ(g_frameCount, (frame + 2) % 2000);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float value : colour) EXPECT_FLOAT_EQ(value, 1.0f) << "the colour is reset after each frame";
}

// The elements drawn one after the other in the list's order, each whole: the picture the
// frame's own drawing order must match, pixel for pixel.
std::vector<unsigned char> ListOrderFrame(CScene& scene) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    for (CSceneObject* element : scene.m_objects) {
        if (!element->m_bVisible) continue;
        if (element->m_bAnimated) {
            element->Animate();
        } else {
            element->Draw();
            element->DrawShadow();
        }
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glFinish();
    return GlxTestWindow::ReadBack();
}

TEST_F(SceneInContext, FrameDrawsThePictureOfTheListOrder) {
    CScene& scene = *s_scene;
    const CVector eye = scene.m_position, target = scene.m_target, up = scene.m_up;
    // The sea and the gulls move with every Animate: hidden, both pictures show one state. The
    // flag moves with the raft's Draw: its grid is put back before the second picture.
    scene.ToggleElement(2);
    scene.ToggleElement(6);
    struct Case {
        const char* name;
        float eye[3], target[3];
        bool withoutLand;  // then the shadows blend over the sky
        bool wireframe;
    };
    const Case cases[] = {
        {"start view", {0, 47, 0}, {1, 47, 1}, false, false},
        {"start view without the land", {0, 47, 0}, {1, 47, 1}, true, false},
        {"the raft's side without the land", {60, 40, 140}, {59, 39.6f, 139.2f}, true, false},
        {"the crates without the land", {110, 45, 40}, {109, 44.5f, 40.3f}, true, false},
        {"over the island", {-150, 150, -150}, {-149, 149.2f, -149}, false, false},
        {"wireframe", {0, 47, 0}, {1, 47, 1}, false, true},
    };
    for (const Case& c : cases) {
        if (c.withoutLand) scene.ToggleElement(1);
        if (c.wireframe) scene.SetWireframe(true);
        scene.SetCamera(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
        Frame();  // the camera's lift over the ground, if any, takes effect
        CFlag& flag = scene.m_raft.m_flag;
        std::vector<CVector> grid(&flag.m_grid[0][0], &flag.m_grid[0][0] + CFlag::kGrid * CFlag::kGrid);
        const std::vector<unsigned char> reference = ListOrderFrame(scene);
        std::copy(grid.begin(), grid.end(), &flag.m_grid[0][0]);
        const std::vector<unsigned char> drawn = Frame();
        EXPECT_EQ(DifferingPixels(reference, drawn), 0) << c.name;
        if (c.wireframe) scene.SetWireframe(false);
        if (c.withoutLand) scene.ToggleElement(1);
    }
    scene.ToggleElement(2);
    scene.ToggleElement(6);
    scene.SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

// Under a filled sea seen from above, the land below the lowest tide is left out where no
// shadow blends over it before the sea; what is left out cannot be seen: the picture is the
// one of the whole strip, pixel for pixel. As outlines, from below the sea, or low over it where
// the near plane meets it, the whole strip is drawn.
TEST_F(SceneInContext, LandUnderTheLowestTideIsLeftOutWithoutMovingAPixel) {
    CScene& scene = *s_scene;
    const CVector eye = scene.m_position, target = scene.m_target, up = scene.m_up;
    EXPECT_GT(scene.m_terrain.UnderwaterTriangles(), 3000) << "six in ten of the strip's 6610 triangles";
    scene.ToggleElement(6);  // the gulls move with every Animate
    struct Case {
        const char* name;
        float eye[3], target[3];
        bool wireframe;
        bool whole;  // the whole strip is drawn
    };
    const Case cases[] = {
        {"start view, shadows before the far shore", {0, 47, 0}, {1, 47, 1}, false, false},
        {"over the island", {-150, 150, -150}, {-149, 149.2f, -149}, false, false},
        {"shadows towards the sea", {70, 45, 80}, {69, 44.6f, 79}, false, false},
        {"at sea level", {280, 24, 280}, {279, 24.3f, 279}, false, false},
        {"as outlines", {0, 47, 0}, {1, 47, 1}, true, true},
        {"below the sea", {260, 12, 10}, {259, 12.4f, 10}, false, true},
        {"the near plane in the sea", {190, 17.5f, -20}, {189.8f, 15.5f, -19.9f}, false, true},
    };
    const int strip = CTerrain::kStripVertices - 2;
    for (const Case& c : cases) {
        if (c.wireframe) scene.SetWireframe(true);
        scene.SetCamera(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
        Frame();  // the camera's lift over the ground, if any, takes effect
        // The flag and the sea move as they are drawn: both are put back before the second picture.
        CFlag& flag = scene.m_raft.m_flag;
        std::vector<CVector> grid(&flag.m_grid[0][0], &flag.m_grid[0][0] + CFlag::kGrid * CFlag::kGrid);
        const CVector seaAt = scene.m_ocean.m_position;
        const float tideSpeed = scene.m_ocean.m_tideSpeed;
        const std::vector<unsigned char> whole = ListOrderFrame(scene);  // the terrain draws it all
        EXPECT_EQ(scene.m_terrain.SentTriangles(), strip) << c.name;
        std::copy(grid.begin(), grid.end(), &flag.m_grid[0][0]);
        scene.m_ocean.m_position = seaAt;
        scene.m_ocean.m_tideSpeed = tideSpeed;
        const std::vector<unsigned char> drawn = Frame();
        EXPECT_EQ(DifferingPixels(whole, drawn), 0) << c.name;
        if (c.whole) {
            EXPECT_EQ(scene.m_terrain.SentTriangles(), strip) << c.name;
        } else {
            EXPECT_LT(scene.m_terrain.SentTriangles(), strip * 6 / 10) << c.name;
        }
        if (c.wireframe) scene.SetWireframe(false);
    }
    scene.ToggleElement(6);
    scene.SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);

    // Whichever triangles it sends, the terrain leaves the strip's last coordinates current.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int everywhere[1][4] = {{viewport[0], viewport[1], viewport[2], viewport[3]}};
    std::vector<std::vector<float>> left;
    for (int way = 0; way < 3; ++way) {
        glTexCoord2f(0.25f, 0.75f);
        scene.m_terrain.CoverUnderwater(way > 0, everywhere, way == 2 ? 1 : 0);
        scene.m_terrain.Draw();
        std::vector<float> coordinates(4);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coordinates.data());
        left.push_back(coordinates);
    }
    EXPECT_EQ(left[1], left[0]) << "the dry triangles";
    EXPECT_EQ(left[2], left[0]) << "the dry and the kept triangles";
}

}  // namespace
