// What one element leaves in OpenGL for the next: the current normal, colour and texture
// coordinates, the bound texture and the switches. An element out of sight sends nothing, but
// it must leave exactly what it leaves when drawn, or the elements after it (and the next
// frame) come out differently depending on where the camera looked before.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/render_state.h"
#include "scene/scene.h"
#include "tests/scene_core/scripted_input.h"
#include "tests/support/glx_window_test.h"

namespace {

CVector operator+(const CVector& a, const CVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

struct GlState {
    std::array<float, 4> normal{}, colour{}, texCoord{};
    std::array<float, 16> modelView{};
    std::array<int, 14> values{};

    bool operator==(const GlState&) const = default;
};

GlState Snapshot() {
    GlState s;
    float normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    s.normal = {normal[0], normal[1], normal[2], 0};
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texCoord.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
    GLint binding = 0, alphaFunction = 0, blendSource = 0, blendTarget = 0, depthFunction = 0, matrixMode = 0;
    GLfloat alphaReference = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendTarget);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    s.values = {binding,
                alphaFunction,
                static_cast<int>(std::lround(alphaReference * 1000)),
                blendSource,
                blendTarget,
                depthFunction,
                matrixMode,
                glIsEnabled(GL_TEXTURE_2D),
                glIsEnabled(GL_LIGHTING),
                glIsEnabled(GL_BLEND),
                glIsEnabled(GL_ALPHA_TEST),
                glIsEnabled(GL_CULL_FACE),
                glIsEnabled(GL_SCISSOR_TEST),
                glIsEnabled(GL_VERTEX_ARRAY) + 2 * glIsEnabled(GL_TEXTURE_COORD_ARRAY)};
    return s;
}

std::string Describe(const GlState& s) {
    std::string text = "normal";
    for (float v : s.normal) text += " " + std::to_string(v);
    text += ", colour";
    for (float v : s.colour) text += " " + std::to_string(v);
    text += ", texture coordinates";
    for (float v : s.texCoord) text += " " + std::to_string(v);
    text += ", binding, alpha, blend, depth, matrix mode, switches:";
    for (int v : s.values) text += " " + std::to_string(v);
    return text;
}

// Two unlike states to start from, so that what an element passes through untouched shows. They
// are set behind the render state's back, which is told so.
void Preset(int which) {
    if (which == 0) {
        glNormal3f(0.3f, 0.4f, 0.5f);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glTexCoord2f(0.7f, 0.2f);
        glBindTexture(GL_TEXTURE_2D, 0);
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ZERO);
        glAlphaFunc(GL_GREATER, 0.5f);
        glEnable(GL_ALPHA_TEST);
        tool::RenderState::Forget();
    } else {
        glNormal3f(-0.6f, 0.0f, 0.8f);
        glColor4f(1, 1, 1, 1);
        glTexCoord2f(0.5f, 0.5f);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glAlphaFunc(GL_GREATER, 0.5f);
        glEnable(GL_ALPHA_TEST);
        tool::RenderState::Forget();
    }
}

// How many feedback values the call gives: 0 when nothing it sends reaches the view.
int FeedbackOf(const std::function<void()>& call) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    call();
    const int values = glRenderMode(GL_RENDER);
    return values < 0 ? static_cast<int>(buffer.size()) : values;
}

class InheritedState : public GlxWindowTest {
protected:
    // A scene as the program starts it, in a context as fresh as the program's own.
    void SetUp() override {
        m_input = std::make_unique<ScriptedInput>();
        NewScene();
    }
    void NewScene() {
        // The light is placed under the matrix current at Init.
        glLoadIdentity();
        glNormal3f(0, 0, 1);
        glColor4f(1, 1, 1, 1);
        glTexCoord4f(0, 0, 0, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBlendFunc(GL_ONE, GL_ZERO);
        m_scene = std::make_unique<CScene>();
        ASSERT_EQ(m_scene->Init(nullptr, nullptr, nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight), 1);
        PlaceGulls();
    }
    void TearDown() override {
        m_scene.reset();
        m_input.reset();
    }

    // Gull 0 hovers where the tests look at it; the others stay far off, and all alike in
    // every run.
    void PlaceGulls() {
        for (int i = 0; i < 10; ++i) {
            CSeagull& gull = m_scene->m_seagulls[i];
            gull.m_radius = 0;
            gull.SetFlightAngle(static_cast<float>(20 * i));
            gull.SetPosition(i == 0 ? -120.0f : 100.0f + 10 * i, 70, i == 0 ? -120.0f : -200.0f);
        }
    }

    // The camera's view alone on the model-view matrix, as between two elements of a frame.
    void LookFrom(const CVector& eye, const CVector& target) {
        m_scene->SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
        glLoadIdentity();
        m_scene->CCamera::Animate();
        m_scene->SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
    }

    std::vector<unsigned char> Frame(const CVector& eye, const CVector& target) {
        m_scene->SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
        m_scene->RenderFrame();
        return GlxTestWindow::ReadBack();
    }

    std::unique_ptr<ScriptedInput> m_input;
    std::unique_ptr<CScene> m_scene;
};

struct Case {
    const char* name;
    CVector eye;
    CVector target;  // looking there draws it; looking the opposite way leaves it out
    std::function<void(CScene&)> call;
};

TEST_F(InheritedState, AnElementOutOfSightLeavesWhatADrawnOneLeaves) {
    const CVector palm = m_scene->m_palms[0].m_position;
    const CVector crate = m_scene->m_crates[0].m_position;
    const Case cases[] = {
        {"palm", palm + CVector(-30, 15, -30), palm + CVector(10, 10, 0), [](CScene& s) { s.m_palms[0].Draw(); }},
        {"palm's shadow", palm + CVector(-30, 15, -30), palm + CVector(-5, -5, -5),
         [](CScene& s) { s.m_palms[0].DrawShadow(); }},
        {"crate", crate + CVector(-15, 8, -15), crate, [](CScene& s) { s.m_crates[0].Draw(); }},
        {"crate's shadow", crate + CVector(-15, 8, -15), crate + CVector(-2, -3, -2),
         [](CScene& s) { s.m_crates[0].DrawShadow(); }},
        {"raft", {60, 40, 140}, {10, 30, 100}, [](CScene& s) { s.m_raft.Draw(); }},
        {"raft's shadow", {-30, 40, 60}, {0, 25, 90}, [](CScene& s) { s.m_raft.DrawShadow(); }},
        {"raft and its shadow",
         {60, 40, 140},
         {10, 30, 100},
         [](CScene& s) {
             s.m_raft.Draw();
             s.m_raft.DrawShadow();
         }},
        {"gull", {-112, 72, -112}, {-120, 70, -120}, [](CScene& s) { s.m_seagulls[0].Animate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVector away = c.eye - (c.target - c.eye);
        for (int preset = 0; preset < 2; ++preset) {
            LookFrom(c.eye, c.target);
            Preset(preset);
            ASSERT_GT(FeedbackOf([&] { c.call(*m_scene); }), 0) << "not drawn when looked at";
            LookFrom(c.eye, c.target);
            Preset(preset);
            c.call(*m_scene);
            const GlState drawn = Snapshot();

            LookFrom(c.eye, away);
            Preset(preset);
            ASSERT_EQ(FeedbackOf([&] { c.call(*m_scene); }), 0) << "seen when looked away from";
            LookFrom(c.eye, away);
            Preset(preset);
            c.call(*m_scene);
            GlState culled = Snapshot();
            // The matrix is the camera's either way; only its direction differs.
            culled.modelView = drawn.modelView;
            EXPECT_TRUE(culled == drawn) << "preset " << preset << "\n drawn:  " << Describe(drawn)
                                         << "\n culled: " << Describe(culled);
        }
    }
}

int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
}

// Gulls are lit but send no normal of their own: they are lit with the one the raft's mast
// leaves, whether the raft was ever in sight or not, and also when it was hidden from the start
// and never sent one.
TEST_F(InheritedState, AGullIsLitAlikeWhetherTheRaftWasSeenOrNot) {
    const CVector eye(-114, 73, -114);
    const CVector gull(-120, 70, -120);
    enum { kNeverSeen, kSeen, kHidden, kWays };
    std::vector<unsigned char> pictures[kWays];
    for (int way = 0; way < kWays; ++way) {
        if (way > 0) NewScene();
        if (way == kHidden) m_scene->ToggleElement(SceneElement::Raft);
        // As many frames each way, so that the wings stand alike.
        if (way == kSeen) {
            Frame({60, 40, 140}, {10, 30, 100});
        } else {
            Frame(eye, gull);
        }
        Frame(eye, gull);
        pictures[way] = Frame(eye, gull);
    }
    EXPECT_EQ(Differing(pictures[kNeverSeen], pictures[kSeen]), 0);
    EXPECT_EQ(Differing(pictures[kNeverSeen], pictures[kHidden]), 0);
}

// The mast's shadow has no texture coordinates of its own and passes the alpha test on what
// the raft's deck leaves bound. With the raft out of sight and its shadow in it, what the
// elements before left bound (a palm's picture, transparent in places) must not matter.
TEST_F(InheritedState, TheMastsShadowShowsWithTheRaftOutOfSight) {
    // Between the raft and the far end of its shadow, looking away from the raft.
    const CVector eye(-3.77f, 31.11f, 91.57f);
    const CVector target(-9.47f, 25.46f, 83.1f);
    GLuint clear = 0;
    glGenTextures(1, &clear);
    glBindTexture(GL_TEXTURE_2D, clear);
    const unsigned char transparent[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    std::vector<unsigned char> pictures[2];
    for (int k = 0; k < 2; ++k) {
        // The flag as far on in its wave each time.
        NewScene();
        const CTexturedQuad& deck = m_scene->m_raft.m_deck;
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LookFrom(eye, target);
        // Left bound before the raft: a transparent picture, or what a drawn deck leaves.
        glBindTexture(GL_TEXTURE_2D, k == 0 ? clear : deck.m_texture);
        glTexCoord2f(deck.m_corners[3].s, deck.m_corners[3].t);
        tool::RenderState::Forget();
        m_scene->m_raft.Draw();
        m_scene->m_raft.DrawShadow();
        pictures[k] = GlxTestWindow::ReadBack();
    }
    glClearColor(0, 0, 0, 0);
    glDeleteTextures(1, &clear);
    EXPECT_EQ(Differing(pictures[0], pictures[1]), 0);
    const std::vector<unsigned char> white(pictures[1].size(), 255);
    EXPECT_GT(Differing(pictures[1], white), 1000) << "no shadow at all";
}

// No element's drawing reaches another's pixels: with one element (or group) hidden, every pixel
// that element and its shadow do not cover comes out as with it shown, in views where it is
// drawn and in views where it is out of sight (culled, when it must leave no trace at all). The
// pixels it covers are those its frame alone, over a grey background, draws.
TEST_F(InheritedState, HidingAnElementLeavesTheOthersPixelsAsTheyWere) {
    struct View {
        const char* name;
        CVector eye;
        CVector target;
    };
    const View views[] = {
        {"start view", {0, 47, 0}, {1, 47, 1}},
        {"the raft and the crates", {60, 40, 140}, {10, 30, 100}},
        {"the palms from above", {-60, 90, -40}, {20, 30, 40}},
        {"a gull close by", {-114, 73, -114}, {-120, 70, -120}},
        {"out to sea, the island behind", {-150, 40, -150}, {-151, 39.5f, -151}},
    };
    const SceneElement elements[] = {SceneElement::Sky,     SceneElement::Terrain, SceneElement::Ocean,
                                     SceneElement::Palms,   SceneElement::Raft,    SceneElement::Crates,
                                     SceneElement::Seagulls};
    // Each picture from a scene just started, so that the sea, the flag and the gulls stand alike.
    const auto picture = [&](const View& view, const std::vector<SceneElement>& hidden) {
        NewScene();
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        for (const SceneElement e : hidden) m_scene->ToggleElement(e);
        return Frame(view.eye, view.target);
    };
    int drawnSomewhere[7] = {};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const std::vector<unsigned char> whole = picture(view, {});
        const std::vector<unsigned char> empty = picture(view, std::vector<SceneElement>(elements, elements + 7));
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(static_cast<int>(elements[k]));
            std::vector<SceneElement> others;
            for (const SceneElement e : elements)
                if (e != elements[k]) others.push_back(e);
            const std::vector<unsigned char> alone = picture(view, others);
            const std::vector<unsigned char> without = picture(view, {elements[k]});
            int own = 0, changed = 0;
            for (std::size_t i = 0; i < whole.size(); i += 3) {
                const auto differ = [i](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
                    return a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
                };
                if (differ(alone, empty)) {
                    ++own;
                } else if (differ(whole, without)) {
                    ++changed;
                }
            }
            if (own > 0) ++drawnSomewhere[k];
            const bool cast = elements[k] == SceneElement::Palms || elements[k] == SceneElement::Raft ||
                              elements[k] == SceneElement::Crates;
            if (&view == &views[4] && cast) {
                EXPECT_EQ(own, 0) << "seen, where it should be out of sight";
            }
            EXPECT_EQ(changed, 0) << own << " pixels of its own";
        }
    }
    glClearColor(0, 0, 0, 0);
    // Every element was seen in at least one view, and the view out to sea saw no palm, crate
    // or raft: there they were culled.
    for (int k = 0; k < 7; ++k) EXPECT_GT(drawnSomewhere[k], 0) << static_cast<int>(elements[k]);
}

}  // namespace
