// The scene's Render, Sound and Music commands and its audio failure policy, with a real
// soundscape over the recording fake of the audio platform and a real OpenGL context.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/soundscape.h"
#include "audio/tonalink/exception.h"
#include "audio/tonalink_fake/fake_platform.h"
#include "platform/resource_ids.h"
#include "scene/scene.h"
#include "scripted_input.h"
#include "tests/support/glx_window_test.h"

namespace {

class SceneCommands : public GlxWindowTest {
protected:
    void SetUp() override {
        fake.Install();
        const std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        for (int id : {122, 123, 126, 135, 179}) fake.AddResource("SOUNDS", id, wave);
        fake.AddResource("MIDI", kMusicIsland, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
        sound = std::make_unique<CSoundscape>();
        sound->Initialize(nullptr);
        fake.ClearCalls();
        scene = std::make_unique<CScene>();
    }
    void TearDown() override {
        scene.reset();
        sound.reset();
    }

    [[nodiscard]] std::string Segment(int slot) const {
        return fake.NameOf(static_cast<const tonalink::IUnknown*>(sound->m_slots[slot].m_pSegment));
    }
    // How often the slot was played and stopped since the last Reset.
    [[nodiscard]] std::size_t Plays(int slot) const {
        return fake.CallsMatching("*.PlaySegmentEx(" + Segment(slot) + ",*").size();
    }
    [[nodiscard]] std::size_t Stops(int slot) const {
        return fake.CallsMatching("*.StopEx(" + Segment(slot) + ",*").size();
    }
    // Play and stop counts of the raft (2), sky (3), waves (4) and music (5).
    [[nodiscard]] std::string Loops() const {
        std::string text;
        for (int slot = 2; slot <= 5; ++slot)
            text += std::to_string(slot) + ":" + std::to_string(Plays(slot)) + "/" + std::to_string(Stops(slot)) + " ";
        return text;
    }
    BOOL Init() { return scene->Init(nullptr, sound.get(), nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight); }

    ScriptedInput input;
    tonalink_fake::FakePlatform fake;
    std::unique_ptr<CSoundscape> sound;
    std::unique_ptr<CScene> scene;
};

TEST_F(SceneCommands, InitStartsTheSkyAndRaftLoopsButNotTheMusic) {
    ASSERT_EQ(Init(), 1);
    EXPECT_EQ(Loops(), "2:1/0 3:1/0 4:0/0 5:0/0 ");
    EXPECT_EQ(fake.CallsMatching("*.PlaySegmentEx(" + Segment(3) + ", null, null, 128, 0,*").size(), 1u);
}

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
    fake.ClearCalls();
    for (const Step& step : steps) {
        step.command(*scene);
        EXPECT_EQ(Loops(), step.loopsAfter) << step.what;
    }
    EXPECT_EQ(scene->m_sky.m_bVisible, 1);
    EXPECT_EQ(scene->m_sky.m_bSoundOn, 0);
    EXPECT_EQ(scene->m_terrain.m_bVisible, 0);
    EXPECT_EQ(scene->m_palms[2].m_bVisible, 0);
    EXPECT_EQ(scene->m_seagulls[9].m_bVisible, 0);
    EXPECT_EQ(scene->m_bSoundOn, 0) << "the camera's flag follows too";
    EXPECT_EQ(fake.CallsMatching("*.SetVolume(-1000, 0)").size(), 1u) << "music at -10 dB, once";
}

TEST_F(SceneCommands, HiddenGullsFreezeAndResumeWhereTheyStopped) {
    ASSERT_EQ(Init(), 1);
    scene->RenderFrame();
    const float angle = scene->m_seagulls[3].m_flightAngle;
    scene->ToggleElement(6);
    for (int i = 0; i < 5; ++i) scene->RenderFrame();
    EXPECT_FLOAT_EQ(scene->m_seagulls[3].m_flightAngle, angle);
    scene->ToggleElement(6);
    scene->RenderFrame();
    EXPECT_NE(scene->m_seagulls[3].m_flightAngle, angle);
}

TEST_F(SceneCommands, FrameIgnoresSoundFailuresAndAdvancesTheCounter) {
    ASSERT_EQ(Init(), 1);
    fake.Fail("*", static_cast<tonalink::HRESULT>(0x80004005));
    const int before = g_frameCount;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->RenderFrame(), 1);
    EXPECT_EQ(g_frameCount, (before + 3) % 2000);
    fake.ClearFailures();
}

TEST_F(SceneCommands, AudioFailureDuringInitIsSilentAndLeavesLaterElementsInert) {
    // The sky's Play, the first sound of the list, fails.
    fake.Fail("*.PlaySegmentEx(*", static_cast<tonalink::HRESULT>(0x80004005));
    glClearColor(1, 1, 1, 0);  // as the context's set-up leaves it
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    fake.ClearFailures();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 1.0f) << "the clear colour stays white";
    EXPECT_EQ(scene->m_terrain.m_heightField, nullptr) << "the terrain after the sky was never composed";

    // Drawing, flying and every command go on without failing.
    input.held = {platform::VK_UP, platform::VK_LEFT};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->RenderFrame(), 1);
    for (int i = 0; i < 7; ++i) {
        scene->ToggleElement(i);
        scene->RenderFrame();
        scene->ToggleElement(i);
    }
    scene->EnableSound(0);
    scene->EnableSound(1);
    scene->EnableMusic(1);
    EXPECT_EQ(scene->RenderFrame(), 1);
    glClearColor(0, 0, 0, 0);
}

}  // namespace
