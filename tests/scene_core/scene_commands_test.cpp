// The scene's Render, Sound and Music commands, also as the menu's commands carry them out, and
// its audio failure policy, with a real soundscape over the recording fake of the audio platform
// and a real OpenGL context.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "audio/tonalink/exception.h"
#include "scene/scene.h"
#include "scripted_input.h"
#include "tests/support/glx_window_test.h"
#include "tests/support/gull_placement.h"
#include "tests/support/sound_world.h"

namespace {

class SceneCommands : public GlxWindowTest {
protected:
    void SetUp() override {
        world = std::make_unique<scene_test::SoundWorld>();
        scene = std::make_unique<CScene>();
    }
    void TearDown() override {
        scene.reset();
        world.reset();
    }

    // Play and stop counts of the raft (2), sky (3), waves (4) and music (5).
    [[nodiscard]] std::string Loops() const {
        std::string text;
        for (int slot = 2; slot <= 5; ++slot)
            text += std::to_string(slot) + ":" + std::to_string(world->Plays(slot)) + "/" +
                    std::to_string(world->Stops(slot)) + " ";
        return text;
    }
    BOOL Init() {
        return scene->Init(nullptr, world->scape.get(), nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight);
    }

    ScriptedInput input;
    std::unique_ptr<scene_test::SoundWorld> world;
    tonalink_fake::FakePlatform& fake() { return world->fake; }
    std::unique_ptr<CScene> scene;
};

TEST_F(SceneCommands, RenderTogglesStopAndRestartTheirLoops) {
    ASSERT_EQ(Init(), 1);
    struct Step {
        const char* what;
        void (*command)(CScene&);
        const char* loopsAfter;  // cumulative plays/stops of slots 2..5 since Init
    };
    const Step steps[] = {
        {"hide the sea", [](CScene& s) { s.ToggleElement(2); }, "2:0/0 3:0/0 4:0/1 5:0/0 "},
        {"show the sea", [](CScene& s) { s.ToggleElement(2); }, "2:0/0 3:0/0 4:1/1 5:0/0 "},
        {"hide the sky", [](CScene& s) { s.ToggleElement(0); }, "2:0/0 3:0/1 4:1/1 5:0/0 "},
        {"show the sky", [](CScene& s) { s.ToggleElement(0); }, "2:0/0 3:1/1 4:1/1 5:0/0 "},
        {"hide the raft", [](CScene& s) { s.ToggleElement(4); }, "2:0/1 3:1/1 4:1/1 5:0/0 "},
        {"sound off", [](CScene& s) { s.EnableSound(0); }, "2:0/2 3:1/2 4:1/2 5:0/0 "},
        {"hide the sky silently", [](CScene& s) { s.ToggleElement(0); }, "2:0/2 3:1/3 4:1/2 5:0/0 "},
        {"show it, still silent", [](CScene& s) { s.ToggleElement(0); }, "2:0/2 3:1/4 4:1/2 5:0/0 "},
        {"music on", [](CScene& s) { s.EnableMusic(1); }, "2:0/2 3:1/4 4:1/2 5:1/0 "},
        {"music on again: no second copy", [](CScene& s) { s.EnableMusic(1); }, "2:0/2 3:1/4 4:1/2 5:1/0 "},
        {"sound on: the hidden raft stays quiet", [](CScene& s) { s.EnableSound(1); }, "2:0/2 3:2/4 4:2/2 5:1/0 "},
        {"sound on again: no second copy", [](CScene& s) { s.EnableSound(1); }, "2:0/2 3:2/4 4:2/2 5:1/0 "},
        {"sound off leaves the music", [](CScene& s) { s.EnableSound(0); }, "2:0/3 3:2/5 4:2/3 5:1/0 "},
        {"sound off again", [](CScene& s) { s.EnableSound(0); }, "2:0/3 3:2/5 4:2/3 5:1/0 "},
        {"music off", [](CScene& s) { s.EnableMusic(0); }, "2:0/3 3:2/5 4:2/3 5:1/1 "},
        {"music off again", [](CScene& s) { s.EnableMusic(0); }, "2:0/3 3:2/5 4:2/3 5:1/1 "},
        {"terrain, palms, crates, gulls: no loops",
         [](CScene& s) {
             for (int i : {1, 3, 5, 6, 7, -1}) s.ToggleElement(i);
         },
         "2:0/3 3:2/5 4:2/3 5:1/1 "},
    };
    fake().ClearCalls();
    for (const Step& step : steps) {
        step.command(*scene);
        EXPECT_EQ(Loops(), step.loopsAfter) << step.what;
    }
    // The sounds' flags are shown by the steps above (the sky shown again stays silent, a
    // second Sound off stops nothing); what is shown, by the scene's answer and by the last
    // element of each group.
    EXPECT_TRUE(scene->Shown(SceneElement::Sky));
    EXPECT_FALSE(scene->Shown(SceneElement::Terrain));
    EXPECT_FALSE(scene->Shown(SceneElement::Palms));
    EXPECT_EQ(scene->m_palms[2].m_bVisible, 0);
    EXPECT_EQ(scene->m_seagulls[9].m_bVisible, 0);
    EXPECT_EQ(fake().CallsMatching("*.SetVolume(-1000, 0)").size(), 1u) << "music at -10 dB, once";
}

// The menu's commands carried out on the scene as the main window does: each Render item hides
// its own element and, for the sky, the sea and the raft, stops its own loop; Sound and Music
// reach the loops and the music; the Rendering model sets the polygon mode.
class SceneTarget final : public CommandTarget {
public:
    explicit SceneTarget(CScene& scene) : m_scene(scene) {}
    void ToggleElement(SceneElement element) override { m_scene.ToggleElement(element); }
    bool Shown(SceneElement element) override { return m_scene.Shown(element) != 0; }
    void ShowWindow(int) override {}
    void OnFullScreen() override {}
    void OnHideMenu() override {}
    void SetPolygonMode(bool wireframe) override { m_scene.SetWireframe(wireframe); }
    void EnableSound(int on) override { m_scene.EnableSound(on); }
    void EnableMusic(int on) override { m_scene.EnableMusic(on); }
    void ShowAboutBox() override {}
    void CheckMenuItem(UINT id, bool checked) override { marks[id] = checked; }

    std::map<UINT, bool> marks;

private:
    CScene& m_scene;
};

struct Step {
    UINT id;
    const char* loopsAfter;  // cumulative plays/stops of slots 2..5
};

UINT RenderCommand(SceneElement element) {
    for (const ElementDecl& declared : CScene::Elements())
        if (declared.element == element) return declared.command;
    return 0;
}

TEST_F(SceneCommands, MenuCommandsReachTheirElementsAndSounds) {
    ASSERT_EQ(Init(), 1);
    SceneTarget target(*scene);
    fake().ClearCalls();
    // Each element's Render item hides it (every member of a group) and stops its loop, and
    // nothing else; the second time it shows it and plays the loop again, sound being on.
    int looping = 0;
    for (const ElementDecl& declared : CScene::Elements()) {
        if (!declared.element) continue;
        SCOPED_TRACE(declared.menuText);
        const std::string before = Loops();
        const int slot = declared.loop ? static_cast<int>(*declared.loop) : -1;
        const int plays = slot < 0 ? 0 : world->Plays(slot);
        const int stops = slot < 0 ? 0 : world->Stops(slot);
        ASSERT_TRUE(ExecuteCommand(declared.command, target));
        EXPECT_FALSE(scene->Shown(*declared.element));
        for (int i = 0; i < declared.count; ++i) EXPECT_EQ(declared.member(*scene, i)->m_bVisible, 0) << i;
        EXPECT_FALSE(target.marks[declared.command]);
        if (slot < 0) {
            EXPECT_EQ(Loops(), before);
        } else {
            EXPECT_EQ(world->Stops(slot), stops + 1);
        }
        ASSERT_TRUE(ExecuteCommand(declared.command, target));
        EXPECT_TRUE(scene->Shown(*declared.element));
        EXPECT_TRUE(target.marks[declared.command]);
        if (slot >= 0) {
            EXPECT_EQ(world->Plays(slot), plays + 1);
        }
        looping += slot < 0 ? 0 : 1;
    }
    EXPECT_EQ(looping, 3) << "the sky's, the sea's and the raft's";
    EXPECT_EQ(Loops(), "2:1/1 3:1/1 4:1/1 5:0/0 ");

    // Sound and Music reach the loops and the music; Sound on starts only the shown ones.
    const Step steps[] = {
        {ID_SOUND_OFF, "2:1/2 3:1/2 4:1/2 5:0/0 "},
        {RenderCommand(SceneElement::Ocean), "2:1/2 3:1/2 4:1/3 5:0/0 "},
        {RenderCommand(SceneElement::Raft), "2:1/3 3:1/2 4:1/3 5:0/0 "},
        {ID_SOUND_ON, "2:1/3 3:2/2 4:1/3 5:0/0 "},  // only the shown sky
        {ID_MUSIC_ON, "2:1/3 3:2/2 4:1/3 5:1/0 "},
        {ID_MUSIC_OFF, "2:1/3 3:2/2 4:1/3 5:1/1 "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        ASSERT_TRUE(ExecuteCommand(step.id, target));
        EXPECT_EQ(Loops(), step.loopsAfter);
    }

    GLint mode[2] = {};
    ASSERT_TRUE(ExecuteCommand(ID_MODEL_WIREFRAME, target));
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    ASSERT_TRUE(ExecuteCommand(ID_MODEL_SOLID, target));
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}

// Gull 3 is heard where its cry is placed when the frame's count is its cry frame.
TEST_F(SceneCommands, HiddenGullsFreezeAndResumeWhereTheyStopped) {
    // The scene seeds with the current time; a second boundary during Init means another try.
    std::time_t seed = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        scene = std::make_unique<CScene>();
        seed = std::time(nullptr);
        ASSERT_EQ(Init(), 1);
        if (std::time(nullptr) == seed) break;
    }
    const GullPlacement placed = GullPlacementsFromSeed(static_cast<unsigned>(seed), 4)[3];
    const auto heardInTheNextFrame = [this] {
        g_frameCount = 3 * 200;
        fake().ClearCalls();
        scene->RenderFrame();
        const std::vector<CVector> placed = world->CryPlacements();
        EXPECT_EQ(placed.size(), 1u);
        const CVector heard = placed.empty() ? CVector() : placed[0];
        return heard;
    };
    // One frame's step of 0.1 degrees along the figure-of-eight is about 0.1 units.
    const auto expectAt = [&placed](const CVector& heard, double angle, const char* when) {
        const double pi = 3.1415927;
        EXPECT_NEAR(heard.x, placed.x + 60 * std::sin(2 * angle * pi / 360), 0.01) << when;
        EXPECT_NEAR(heard.z, placed.z + 60 * std::sin(4 * angle * pi / 360), 0.01) << when;
    };
    expectAt(heardInTheNextFrame(), placed.flightAngle + 0.1, "the first frame");
    scene->ToggleElement(6);
    for (int i = 0; i < 5; ++i) scene->RenderFrame();
    scene->ToggleElement(6);
    expectAt(heardInTheNextFrame(), placed.flightAngle + 0.2, "the first frame shown again");
}

TEST_F(SceneCommands, FrameIgnoresSoundFailuresAndAdvancesTheCounter) {
    ASSERT_EQ(Init(), 1);
    fake().Fail("*", static_cast<tonalink::HRESULT>(0x80004005));
    const int before = g_frameCount;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->RenderFrame(), 1);
    EXPECT_EQ(g_frameCount, (before + 3) % 2000);
    fake().ClearFailures();
}

// The sky's loop, the first sound of the list, fails to start: the scene says nothing, the
// elements after the sky are never initialized and take no part in the frame, and drawing,
// flying and every command go on without failing.
TEST_F(SceneCommands, AudioFailureDuringInitIsSilentAndLeavesLaterElementsInert) {
    fake().Fail(world->Ambience() + ".PlaySegmentEx(" + world->Segment(3) + "*", tonalink::E_FAIL);
    glClearColor(1, 1, 1, 0);  // as the context's set-up leaves it
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    fake().ClearFailures();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 1.0f) << "the clear colour stays white";
    EXPECT_EQ(scene->m_terrain.m_heightField, nullptr) << "the terrain after the sky was never composed";
    EXPECT_EQ(scene->m_ocean.m_bInitialized, 0);
    EXPECT_EQ(scene->m_palms[0].m_bInitialized, 0);
    EXPECT_EQ(scene->m_crates[2].m_bInitialized, 0);
    EXPECT_EQ(scene->m_raft.m_bInitialized, 0);
    EXPECT_EQ(scene->m_raft.m_pQuadric, nullptr);
    EXPECT_EQ(scene->m_seagulls[0].m_bInitialized, 0);

    input.held = {platform::VK_UP, platform::VK_LEFT};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->RenderFrame(), 1);
    for (const ElementDecl& declared : CScene::Elements()) {
        if (!declared.element) continue;
        scene->ToggleElement(*declared.element);
        scene->RenderFrame();
        scene->ToggleElement(*declared.element);
    }
    scene->EnableSound(0);
    scene->EnableSound(1);
    scene->EnableMusic(1);
    EXPECT_EQ(scene->RenderFrame(), 1);
    EXPECT_FLOAT_EQ(scene->m_ocean.Level(), 9.5f + 9.5f) << "an uninitialized sea stands still";
    glClearColor(0, 0, 0, 0);
}

}  // namespace
