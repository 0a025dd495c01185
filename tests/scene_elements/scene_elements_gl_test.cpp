// The elements inside the whole scene, in a real OpenGL context (Mesa under Xvfb) with a real
// soundscape over the recording fake: the gulls' placement, the raft's slot, the sounds of the
// first frames, the crates' faces, the mast.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "tests/scene_core/scripted_input.h"
#include "tests/support/gl_feedback.h"
#include "tests/support/glx_window_test.h"
#include "tests/support/gull_checks.h"
#include "tests/support/sound_world.h"

namespace {

using scene_test::SoundWorld;
using Calls = std::vector<std::string>;

class SceneElements : public GlxWindowTest {
protected:
    void SetUp() override {
        m_input = std::make_unique<ScriptedInput>();
        m_world = std::make_unique<SoundWorld>();
        m_scene = std::make_unique<CScene>();
        g_frameCount = 0;
    }
    void TearDown() override {
        m_scene.reset();
        m_world.reset();
        m_input.reset();
    }

    // The soundscape is only lent to the scene; m_world keeps ownership and has to outlive it.
    BOOL Init() { return m_scene->Init(nullptr, m_world->scape.get(), nullptr, 800, 600); }

    // "Play 4" or "Stop 4" for each play or stop of a slot's segment since the last clear.
    Calls SlotCommands() const {
        Calls commands;
        for (const std::string& call : m_world->fake.Calls()) {
            for (int slot = 0; slot < CSoundscape::kSlotCount; ++slot) {
                const std::string segment = m_world->Segment(slot);
                if (call.find(".PlaySegmentEx(" + segment + ",") != std::string::npos) {
                    commands.push_back("Play " + std::to_string(slot));
                }
                if (call.find(".StopEx(" + segment + ",") != std::string::npos) {
                    commands.push_back("Stop " + std::to_string(slot));
                }
            }
        }
        return commands;
    }
    std::unique_ptr<ScriptedInput> m_input;
    std::unique_ptr<SoundWorld> m_world;
    std::unique_ptr<CScene> m_scene;
};

TEST_F(SceneElements, GullsArePlacedFromFourDrawsEachInOrder) {
    // The scene seeds with the current time; a second boundary during Init means another try.
    std::time_t seed = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_scene = std::make_unique<CScene>();
        seed = std::time(nullptr);
        ASSERT_EQ(Init(), 1);
        if (std::time(nullptr) == seed) {
            break;
        }
    }
    ExpectGullsPlacedFromSeed(*m_scene, static_cast<unsigned>(seed));
    for (int i = 0; i < 10; ++i) {
        const CSeagull& gull = m_scene->m_seagulls[i];
        EXPECT_EQ(gull.m_cryFrame, i * 200);
        EXPECT_EQ(gull.m_bAnimated, 1);
    }
}

TEST_F(SceneElements, InitStartsTheSkyAndTheRaftAndSetsUpTheRaftsSlot) {
    m_world->fake.ClearCalls();
    ASSERT_EQ(Init(), 1);
    EXPECT_EQ(SlotCommands(), (Calls{"Play 3", "Play 2"})) << "the sky and the raft, neither waves nor music";
    const SoundWorld& w = *m_world;
    EXPECT_EQ(w.Calls("*.PlaySegmentEx(" + w.Segment(3) + ", null, null, 128, 0,*").size(), 1u);
    EXPECT_EQ(w.Calls(w.Segment(2) + ".SetRepeats(*"), Calls{w.Segment(2) + ".SetRepeats(0xffffffff)"});
    EXPECT_EQ(w.Calls(w.Path(2) + ".SetVolume(*"), Calls{w.Path(2) + ".SetVolume(0, 0)"});
    EXPECT_EQ(w.Calls(w.Buffer(2) + ".*"),
              (Calls{w.Buffer(2) + ".SetMinDistance(5, 0)", w.Buffer(2) + ".SetPosition(10, 54, 92.3, 0)"}));
    for (int slot : {0, 1}) {
        EXPECT_EQ(w.Calls(w.Buffer(slot) + ".SetMinDistance(*").size(), 10u) << "one per gull";
    }
    for (const CSceneObject* element : m_scene->m_objects) {
        EXPECT_EQ(element->m_pSound, m_world->scape.get());
    }
    EXPECT_NE(m_scene->m_raft.m_pQuadric, nullptr);
}

TEST_F(SceneElements, FirstFramesPlayTheWaveAndGullZerosCryAndRefreshTheListener) {
    ASSERT_EQ(Init(), 1);
    const SoundWorld& w = *m_world;
    std::vector<int> waveFrames;
    std::vector<int> cryFrames;
    for (int frame = 1; frame <= 201; ++frame) {
        m_world->fake.ClearCalls();
        m_scene->RenderFrame();
        for (const std::string& command : SlotCommands()) {
            if (command == "Play 4") waveFrames.push_back(frame);
            if (command == "Play 0" || command == "Play 1") cryFrames.push_back(frame);
        }
        if (frame == 1) {
            EXPECT_EQ(w.Calls(w.Listener(2) + ".*"), (Calls{w.Listener(2) + ".SetPosition(0, 47, 0, 0)",
                                                            w.Listener(2) + ".SetOrientation(-1, 0, -1, 0, 1, 0, 0)"}));
        }
    }
    EXPECT_EQ(waveFrames, (std::vector<int>{1, 178}));
    EXPECT_EQ(cryFrames, (std::vector<int>{1, 201}));

    // A hidden raft refreshes no listener; hidden gulls do not cry (that they stand still, the
    // scene's command tests show).
    m_scene->ToggleElement(4);
    m_scene->ToggleElement(6);
    g_frameCount = 400;
    m_world->fake.ClearCalls();
    m_scene->RenderFrame();
    EXPECT_TRUE(w.Calls(w.Listener(2) + ".*").empty());
    EXPECT_TRUE(w.Calls("*.PlaySegmentEx(" + w.Segment(0) + "*").empty());
    EXPECT_TRUE(w.Calls("*.PlaySegmentEx(" + w.Segment(1) + "*").empty());
}

// Dot product of a face's winding normal with the direction from the box centre to the face.
float Outward(const CTexturedQuad& face) {
    const CVector& a = face.m_corners[0].v;
    const CVector& b = face.m_corners[1].v;
    const CVector& c = face.m_corners[2].v;
    const CVector u = b - a;
    const CVector v = c - a;
    const CVector normal(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    CVector centre;
    for (const CTexCorner& corner : face.m_corners) {
        centre.x += corner.v.x / 4;
        centre.y += corner.v.y / 4;
        centre.z += corner.v.z / 4;
    }
    return normal.x * centre.x + normal.y * centre.y + normal.z * centre.z;
}

TEST_F(SceneElements, CrateFacesWindOutwardAndCarryTheWholeTextureOnce) {
    ASSERT_EQ(Init(), 1);
    const CCrate* boxes[] = {&m_scene->m_crates[0], &m_scene->m_crates[1], &m_scene->m_crates[2],
                             &m_scene->m_raft.m_beams[0], &m_scene->m_raft.m_beams[1]};
    for (const CCrate* box : boxes) {
        for (int f = 0; f < 5; ++f) {
            const CTexturedQuad& face = box->m_faces[f];
            EXPECT_GT(Outward(face), 0.0f) << "face " << f << " winds inward";
            float sMin = 1, sMax = 0, tMin = 1, tMax = 0;
            for (const CTexCorner& corner : face.m_corners) {
                sMin = std::min(sMin, corner.s);
                sMax = std::max(sMax, corner.s);
                tMin = std::min(tMin, corner.t);
                tMax = std::max(tMax, corner.t);
            }
            EXPECT_EQ(sMin + tMin, 0.0f);
            EXPECT_EQ(sMax + tMax, 2.0f);
            EXPECT_NE(face.m_texture, 0u);
        }
        EXPECT_EQ(box->m_faces[2].m_corners[0].v.y, box->m_size.y) << "the top is at +size.y";
    }
}

// The smallest and largest x, y and z of what a drawing sends.
struct Extent {
    CVector low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
};
Extent Drawn(const std::function<void()>& draw) {
    Extent e;
    for (const CVector& v : FeedbackVertices(draw, 200)) {
        e.low = CVector(std::min(e.low.x, v.x), std::min(e.low.y, v.y), std::min(e.low.z, v.z));
        e.high = CVector(std::max(e.high.x, v.x), std::max(e.high.y, v.y), std::max(e.high.z, v.z));
    }
    return e;
}

// The raft at (10, 35, 100): the beams, 2 x 2 x 20 boxes either side of the deck's centre, and
// the flag at the mast top, as they are drawn.
TEST_F(SceneElements, RaftBeamsAndFlagStandWhereTheyAreDrawn) {
    ASSERT_EQ(Init(), 1);
    CRaft& raft = m_scene->m_raft;
    const Extent beam0 = Drawn([&raft] { raft.m_beams[0].Draw(); });
    const Extent beam1 = Drawn([&raft] { raft.m_beams[1].Draw(); });
    EXPECT_NEAR((beam0.low.x + beam0.high.x) / 2, 0.0f, 1e-3);
    EXPECT_NEAR((beam1.low.x + beam1.high.x) / 2, 20.0f, 1e-3);
    EXPECT_NEAR(beam1.high.z - beam1.low.z, 20.0f, 1e-3);
    EXPECT_NEAR((beam1.low.z + beam1.high.z) / 2, 100.0f, 1e-3);
    // The flag hangs from just below the mast top (54 - 0.1 down to 54 - 4.5), its mast edge at
    // 92.3 + 4.5, against the mast at 97, its free edge at 92.3 + 0.1; it waves towards +x.
    const Extent flag = Drawn([&raft] { raft.m_flag.Draw(); });
    EXPECT_NEAR(flag.high.y, 53.9f, 1e-3);
    EXPECT_NEAR(flag.low.y, 49.5f, 1e-3);
    EXPECT_NEAR(flag.high.z, 96.8f, 1e-3);
    EXPECT_NEAR(flag.low.z, 92.4f, 1e-3);
    EXPECT_NEAR(flag.low.x, 10.0f, 1e-3);
}

TEST_F(SceneElements, MastQuadricIsMadeOnceAndKept) {
    ASSERT_EQ(Init(), 1);
    GLUquadric* const quadric = m_scene->m_raft.m_pQuadric;
    for (int frame = 0; frame < 3; ++frame) m_scene->RenderFrame();
    EXPECT_EQ(m_scene->m_raft.m_pQuadric, quadric);
    EXPECT_FLOAT_EQ(m_scene->m_raft.m_angle, 6.0f);
}

}  // namespace
