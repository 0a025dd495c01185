#include "scene/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "audio/soundscape.h"
#include "audio/tonalink/exception.h"
#include "platform/app_exception.h"
#include "platform/message_box.h"
#include "render/frame_clip.h"
#include "render/gl_state.h"
#include "render/opengl.h"
#include "render/render_state.h"

namespace {

constexpr long kMusicVolume = -1000;         // hundredths of a decibel: -10 dB
constexpr int kCryFrameSpacing = 200;        // frames between two gulls' cries
constexpr float kNearPlaneAboveSea = 0.01f;  // scene units, beyond any rounding of its corners

// The scene's member `kMember` (an element, or an array of alike ones) as a declaration sees it.
template <auto kMember>
constexpr int MemberCount() {
    using Member = std::remove_reference_t<decltype(std::declval<CScene&>().*kMember)>;
    if constexpr (std::is_array_v<Member>) return static_cast<int>(std::extent_v<Member>);
    return 1;
}
template <auto kMember>
CSceneObject* Member(CScene& scene, int index) {
    auto& member = scene.*kMember;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(member)>>) {
        return &member[index];
    } else {
        return &member;
    }
}
template <typename Element, int kPoints>
int CasterPoints(const CSceneObject& element, CVector points[]) {
    static_assert(kPoints <= kMostCasterPoints);
    static_cast<const Element&>(element).ShadowCasterPoints(points);
    return kPoints;
}
// The declaration `declared` of the member `kMember`, with which members it is.
template <auto kMember>
constexpr ElementDecl Declare(ElementDecl declared) {
    declared.count = MemberCount<kMember>();
    declared.member = &Member<kMember>;
    return declared;
}

// Every element, in the list's order (the order of initialization and of drawing, which is
// also the blending order); the Render menu lists them in SceneElement's order.
constexpr ElementDecl kElements[] = {
    Declare<&CScene::m_sky>({.element = SceneElement::Sky,
                             .menuText = "&Sky",
                             .command = 40001,
                             .loop = SoundSlot::Sky,
                             .sky = SkyOrder::TheSky}),
    Declare<&CScene::m_terrain>(
        {.element = SceneElement::Terrain, .menuText = "&Terrain", .command = 40002, .sky = SkyOrder::BeforeSky}),
    Declare<&CScene::m_light>({.sky = SkyOrder::BeforeSky}),
    Declare<&CScene::m_palms>({.element = SceneElement::Palms,
                               .menuText = "&Palms",
                               .command = 40004,
                               .sky = SkyOrder::BeforeSky,
                               .casterPoints = &CasterPoints<CPalm, 4>}),
    Declare<&CScene::m_raft>({.element = SceneElement::Raft,
                              .menuText = "&Raft",
                              .command = 40005,
                              .loop = SoundSlot::Raft,
                              .casterPoints = &CasterPoints<CRaft, 16>}),
    Declare<&CScene::m_ocean>(
        {.element = SceneElement::Ocean, .menuText = "&Ocean", .command = 40003, .loop = SoundSlot::Waves}),
    Declare<&CScene::m_crates>({.element = SceneElement::Crates,
                                .menuText = "&Crates",
                                .command = 40006,
                                .casterPoints = &CasterPoints<CCrate, 8>}),
    Declare<&CScene::m_seagulls>({.element = SceneElement::Seagulls, .menuText = "Se&agulls", .command = 40007}),
};

// The camera and every element.
constexpr int kListLength = [] {
    int length = 1;
    for (const ElementDecl& declared : kElements) length += declared.count;
    return length;
}();

// Every Render element is declared once, and the menu's elements are SceneElement's first ones.
constexpr bool EachElementDeclaredOnce() {
    int listed = 0;
    for (const ElementDecl& declared : kElements) {
        if (!declared.element) continue;
        ++listed;
        int same = 0;
        for (const ElementDecl& other : kElements) same += other.element == declared.element ? 1 : 0;
        if (same != 1) return false;
    }
    for (const ElementDecl& declared : kElements)
        if (declared.element && static_cast<int>(*declared.element) >= listed) return false;
    return true;
}
static_assert(EachElementDeclaredOnce());

const ElementDecl* Declared(SceneElement element) {
    for (const ElementDecl& declared : kElements)
        if (declared.element == element) return &declared;
    return nullptr;
}

// Calls visit(declaration, element, index) for every entry of the list after the camera, in order.
template <typename List, typename Visit>
void Walk(List& list, Visit&& visit) {
    std::size_t at = 1;
    for (const ElementDecl& declared : kElements) {
        for (int i = 0; i < declared.count && at < list.size(); ++i, ++at)
            visit(declared, list[at], static_cast<int>(at));
    }
}

// Placement of a palm or crate and the three points of the ground its shadow falls on.
struct Placement {
    float x, y, z;
    float sx, sy, sz;
    CVector plane[3];
};

const int kPalmKinds[3] = {2, 1, 1};
const Placement kPalms[3] = {
    {50, 29.4f, 50, 20, 30, 0, {{50, 31.8f, 50}, {30, 35.4f, 50}, {30, 35.4f, 80}}},
    {0, 37.5f, 0, 20, 30, 0, {{5, 37.2f, -7}, {-20, 34, 0}, {-20, 34, 30}}},
    {-30, 33.4f, 45, 20, 30, 0, {{-30, 33.5f, 45}, {-50, 32.2f, 45}, {-50, 32.2f, 55}}},
};
const Placement kCrates[3] = {
    {65, 28.4f, 65, 2, 2, 2, {{90, 27.8f, 50}, {35, 31.7f, 10}, {30, 24.2f, 90}}},
    {75, 25.8f, 70, 1, 1, 1, {{60, 26.95f, 60}, {30, 29.05f, 60}, {30, 25.69f, 90}}},
    {90, 28, 10, 2, 2, 2, {{90, 21.4f, 50}, {35, 36.3f, 10}, {30, 27.2f, 90}}},
};
const CVector kRaftPlane[3] = {{5, 26.3f, 90}, {10, 24.8f, 100}, {15, 24.8f, 90}};

void Place(CSceneObject& element, const Placement& at) {
    element.SetPosition(at.x, at.y, at.z);
    element.SetSize(at.sx, at.sy, at.sz);
}

}  // namespace

void CScene::PrepareTextures() { CSkyBox::PrepareTextures(); }

BOOL CScene::Init(COpenGL* gl, CSoundscape* sound, HWND window, int width, int height) {
    try {
        // A new context fills its polygons, whatever an earlier scene left the mode at.
        s_wireframe = false;
        // A new context: what passes hand on to one another is not known yet.
        tool::handed_on::Forget();
        tool::ModelView::Forget();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(tool::kSceneDepthFunc);
        glEnable(GL_DITHER);
        tool::RenderState::Enable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);

        m_pGL = gl;
        m_pSoundscape = sound;
        SetAlphaTest(1, tool::kScenePass.alphaReference);
        SeedRandom();

        SetWindow(window);
        SetCamera(0, 47, 0, 1, 47, 1, 0, 1, 0);
        SetViewSize(width, height);
        SetSpeed(4.0f);
        SetTerrain(&m_terrain);
        m_bAnimated = 1;

        // Every shadow plane below reads the light's position.
        m_light.SetPosition(1000, 1000, 1000);

        CPalm::LoadTextures();
        for (int i = 0; i < 3; ++i) {
            m_palms[i].SetKind(kPalmKinds[i]);
            Place(m_palms[i], kPalms[i]);
        }
        for (int i = 0; i < 3; ++i) m_palms[i].SetShadowPlane(m_light, kPalms[i].plane);
        for (int i = 0; i < 3; ++i) Place(m_crates[i], kCrates[i]);
        for (int i = 0; i < 3; ++i) m_crates[i].SetShadowPlane(m_light, kCrates[i].plane);

        m_sky.SetPosition(0, 210, 0);
        m_sky.SetSize(4000, 4000, 4000);

        m_ocean.SetPosition(0, 9.5f, 0);
        m_ocean.SetSize(2000, 9.5f, 2000);
        m_ocean.SetTideLimits(11, 6);
        m_ocean.m_bAnimated = 1;

        m_terrain.SetPosition(-228, 0, -228);
        // Land below the lowest tide can be seen only where the sea does not cover it.
        m_terrain.SetWaterline(m_ocean.LowestLevel());

        m_raft.SetPosition(10, 35, 100);
        m_raft.SetSize(24, 0, 20);
        m_raft.SetShadowPlane(m_light, kRaftPlane);

        for (int i = 0; i < 10; ++i) {
            // Three draws in this order; x comes from the third and z from the first.
            const int r1 = std::rand();
            const int r2 = std::rand();
            const int r3 = std::rand();
            m_seagulls[i].SetPosition(static_cast<float>(r3 % 250 - 125), static_cast<float>(r2 % 50 + 70),
                                      static_cast<float>(r1 % 250 - 125));
            m_seagulls[i].m_bAnimated = 1;
            m_seagulls[i].SetFlightAngle(static_cast<float>(std::rand() % 360));
            m_seagulls[i].SetCryFrame(i * kCryFrameSpacing);
        }

        m_objects.clear();
        m_objects.reserve(kListLength);
        m_objects.push_back(this);
        for (const ElementDecl& declared : kElements) {
            for (int i = 0; i < declared.count; ++i) {
                CSceneObject* element = declared.member(*this, i);
                element->m_bVisible = declared.shownAtStart ? 1 : 0;
                m_objects.push_back(element);
            }
        }

        // An audio failure stops initialization inside one element; the elements after it are
        // never initialized, and each of them then neither draws nor sounds (they check this
        // themselves), while the program runs on with what it has.
        for (CSceneObject* element : m_objects) {
            element->SetSound(m_pSoundscape);
            element->Initialize();
        }

        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        KeepProjection();
    } catch (CAppException* error) {
        error->ReportError(platform::MB_OK, 0);
        error->Delete();
        return 0;
    } catch (tonalink::CDMusicException&) {
        return 1;
    }
    return 1;
}

BOOL CScene::RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The steps inside the frame take its projection and viewport from here, and the model-view
    // matrix from the record, which every matrix step of the frame keeps.
    const tool::FrameProjection kept(m_frame);
    tool::ModelView::LoadIdentity();
    // The camera, first in the list, sets the view; hidden, it leaves the identity.
    for (int k = 0; k < 16; ++k) m_frame.view[k] = k % 5 == 0 ? 1.0f : 0.0f;
    // The sky's pixels are mostly covered by what comes after it. So it waits: first the land and
    // the palms are drawn (opaque, inside the box); then, before the first shadow blends, the sky
    // is drawn as usual but only inside a rectangle that holds every shadow of the frame, so that
    // each shadow meets exactly the pixels it would have; the rest of the sky comes last and fills
    // only what nothing drawn in front of it covers. Its depth test there passes only where the
    // sky is strictly nearer, which is where it would have won in its own turn.
    CSceneObject* sky = nullptr;  // the sky, while it waits
    CSceneObject* skyFinishing = nullptr;
    const auto drawPendingSky = [&] {
        if (sky == nullptr) return;
        CSceneObject* const waiting = std::exchange(sky, nullptr);
        tool::RenderState::Set(tool::kScenePass);
        // As outlines the faces draw their shared edges twice, and there the later face wins only
        // in its own turn: then the sky is drawn whole, here.
        if (Wireframe()) {
            waiting->Draw();
            return;
        }
        const tool::FrameView& frame = m_frame;
        GLint box[4];
        if (!ShadowScissor(frame, box)) {
            skyFinishing = waiting;
            return;
        }
        if (frame.CoveredBy(box)) {
            waiting->Draw();
            return;
        }
        {
            const tool::ScopedScissor scissor(box);
            waiting->Draw();
        }
        skyFinishing = waiting;
    };
    const auto sound = [](CSceneObject& element) {
        if (!element.m_bSoundOn) return;
        // A sound that fails this frame is simply not heard; the picture goes on.
        try {
            element.UpdateSound();
        } catch (tonalink::CDMusicException&) {
        }
    };
    // The camera, first in the list, sets the view before anything is drawn.
    if (!m_objects.empty() && m_bVisible) {
        if (m_bAnimated) {
            Animate();
            std::copy(m_viewMatrix, m_viewMatrix + 16, m_frame.view);
            tool::ModelView::Left(m_frame.view);
        } else {
            Draw();
            DrawShadow();
        }
        sound(*this);
    }
    // Before the land is drawn: whether the sea hides its land below the waterline.
    if (!m_objects.empty() && m_terrain.m_bVisible) PrepareTerrain();
    Walk(m_objects, [&](const ElementDecl& declared, CSceneObject* element, int) {
        if (!element->m_bVisible) return;
        if (declared.sky == SkyOrder::TheSky) {
            sky = element;
        } else {
            if (declared.sky == SkyOrder::AfterSky) drawPendingSky();
            // Each element's pass starts from the scene's state, whatever the one before left.
            tool::RenderState::Set(tool::kScenePass);
            if (element->m_bAnimated) {
                element->Animate();
            } else {
                element->Draw();
                if (declared.casterPoints != nullptr) drawPendingSky();
                element->DrawShadow();
            }
        }
        sound(*element);
    });
    drawPendingSky();
    if (skyFinishing != nullptr) {
        // Where the sea covers whole rows of the window, the sky lies behind it and fails the
        // depth test: the last pass spares them.
        const tool::FrameView& frame = m_frame;
        const GLint* viewport = frame.viewport;
        int seaRow = 0;
        const bool spared = SeaCoversRowsBelow(frame, seaRow);
        const int above[4] = {viewport[0], seaRow, viewport[2], viewport[1] + viewport[3] - seaRow};
        const tool::ScopedScissor scissor(above, spared);
        const tool::ScopedDepthFunc strictlyNearer(GL_LESS);
        tool::RenderState::Set(tool::kScenePass);
        // Nothing is drawn after it before the next frame clears the depths: it writes none.
        glDepthMask(GL_FALSE);
        skyFinishing->Draw();
        glDepthMask(GL_TRUE);
    }
    CountFrame();
    tool::ModelView::Forget();
    tool::RenderState::Colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_pGL != nullptr) m_pGL->SwapBuffers();
    return 1;
}

bool CScene::ShadowScissor(const tool::FrameView& frame, GLint box[4], int only) const {
    // The shadow casters' points, flattened by their shadow matrices and projected with the view
    // of this frame (the model-view matrix between two elements is the camera's).
    CVector points[kListLength][kMostCasterPoints];
    tool::ShadowCaster casters[kListLength];
    int count = 0;
    Walk(m_objects, [&](const ElementDecl& declared, const CSceneObject* caster, int at) {
        // Only what is shown and initialized throws a shadow.
        if (declared.casterPoints == nullptr || !caster->m_bVisible || !caster->m_bInitialized) return;
        if ((only >= 0 && at != only) || count == kListLength) return;
        casters[count].points = points[count];
        casters[count].count = declared.casterPoints(*caster, points[count]);
        casters[count].shadowMatrix = caster->m_shadowMatrix;
        ++count;
    });
    return tool::ShadowScissorBox(frame, casters, count, box);
}

void CScene::PrepareTerrain() {
    m_terrain.CoverUnderwater(false);
    // Only a filled sea, drawn this frame, covers what lies under it; as outlines nothing does.
    if (!m_ocean.m_bVisible || !m_ocean.m_bInitialized || Wireframe()) return;
    // The sea moves by a step before it is drawn; it must stay above the waterline.
    const float lowest = m_ocean.Level() - COcean::kLargestStep;
    const float highest = m_ocean.Level() + COcean::kLargestStep + kNearPlaneAboveSea;
    if (!(lowest > static_cast<float>(m_terrain.UnderwaterTop()))) return;
    // Every ray of the window meets land below the waterline past the near plane. Where the
    // near plane's rectangle lies wholly above the sea, over its quad, the ray crosses the sea
    // between the two, nearer than the land: the sea is drawn over it.
    const tool::FrameView& frame = m_frame;
    if (!tool::NearPlaneAbove(frame, highest, m_ocean.m_position.x, m_ocean.m_position.z, m_ocean.m_size.x,
                              m_ocean.m_size.z))
        return;
    // Where shadows blend before the sea is drawn (the palms' and the raft's), the land under
    // them shows through them: it must be there. The crates' shadows come after the sea.
    GLint boxes[kListLength][4];
    int count = 0;
    bool beforeSea = true;
    Walk(m_objects, [&](const ElementDecl& declared, const CSceneObject*, int at) {
        if (declared.element == SceneElement::Ocean) beforeSea = false;
        if (beforeSea && declared.casterPoints != nullptr && ShadowScissor(frame, boxes[count], at)) ++count;
    });
    m_terrain.CoverUnderwater(true, boxes, count, &frame);
}

bool CScene::SeaCoversRowsBelow(const tool::FrameView& frame, int& row) const {
    // Only a filled sea, drawn this frame, covers what it spans.
    if (!m_ocean.m_bVisible || !m_ocean.m_bInitialized || Wireframe()) return false;
    float corners[4][3];
    for (int c = 0; c < 4; ++c) {
        const CTexCorner& corner = m_ocean.m_corners[c];
        corners[c][0] = corner.v.x + m_ocean.m_position.x;
        corners[c][1] = corner.v.y + m_ocean.m_position.y;
        corners[c][2] = corner.v.z + m_ocean.m_position.z;
    }
    return tool::QuadCoversRowsBelow(frame, corners, row);
}

void CScene::SetWireframe(bool on) {
    s_wireframe = on;
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

BOOL CScene::Resize(int width, int height) {
    SetViewSize(width, height);
    // The window's projection and viewport are set before the scene hears of the new size.
    KeepProjection();
    return 1;
}

void CScene::KeepProjection() {
    glGetFloatv(GL_PROJECTION_MATRIX, m_frame.projection);
    glGetIntegerv(GL_VIEWPORT, m_frame.viewport);
}

std::span<const ElementDecl> CScene::Elements() { return kElements; }

void CScene::RestartLoop(const ElementDecl& declared) {
    if (m_pSoundscape == nullptr || !declared.loop) return;
    const CSceneObject& element = *declared.member(*this, 0);
    if (element.m_bVisible && element.m_bSoundOn) {
        m_pSoundscape->Play(*declared.loop, kPlaySecondary);
    } else {
        m_pSoundscape->Stop(*declared.loop);
    }
}

void CScene::ToggleElement(int index) {
    if (index < 0) return;
    ToggleElement(static_cast<SceneElement>(index));
}

void CScene::ToggleElement(SceneElement element) {
    const ElementDecl* declared = Declared(element);
    if (declared == nullptr) return;
    // Flags first, then the soundscape: a failing sound leaves the picture as commanded.
    for (int i = 0; i < declared->count; ++i) {
        CSceneObject& member = *declared->member(*this, i);
        member.m_bVisible = !member.m_bVisible;
    }
    RestartLoop(*declared);
}

int& CScene::Shown(SceneElement element) {
    // Every element of SceneElement is declared (checked above).
    return Declared(element)->member(*this, 0)->m_bVisible;
}

void CScene::EnableSound(int on) {
    // Every element's flag follows this command, the camera's too, so the camera's tells the
    // state in force. Asking for it again changes nothing: playing the loops once more would
    // layer a second copy of each over the one already sounding.
    if ((on != 0) == (m_bSoundOn != 0)) return;
    for (CSceneObject* element : m_objects) element->m_bSoundOn = on;
    if (m_pSoundscape == nullptr) return;
    // On, the shown elements' loops start (the hidden ones are already silent); off, every
    // element's loop stops.
    for (const ElementDecl& declared : kElements) {
        if (!declared.loop) continue;
        if (!on) {
            m_pSoundscape->Stop(*declared.loop);
        } else if (declared.member(*this, 0)->m_bVisible) {
            m_pSoundscape->Play(*declared.loop, kPlaySecondary);
        }
    }
}

void CScene::EnableMusic(int on) {
    // As with the sounds: a second Music on would start another copy over the one playing.
    if ((on != 0) == (m_bMusicOn != 0)) return;
    m_bMusicOn = on != 0 ? 1 : 0;
    if (m_pSoundscape == nullptr) return;
    if (on) {
        m_pSoundscape->SetVolume(SoundSlot::Music, kMusicVolume);
        m_pSoundscape->SetRepeats(SoundSlot::Music, kRepeatForever);
        m_pSoundscape->Play(SoundSlot::Music, kPlayControl);
    } else {
        m_pSoundscape->Stop(SoundSlot::Music);
    }
}
