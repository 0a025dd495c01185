#include "scene/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/soundscape.h"
#include "audio/tonalink/exception.h"
#include "platform/app_exception.h"
#include "platform/message_box.h"
#include "render/frame_clip.h"
#include "render/gl_state.h"
#include "render/opengl.h"

namespace {

constexpr long kMusicVolume = -1000;  // hundredths of a decibel: -10 dB
constexpr float kSceneAlphaReference = 0.5f;
constexpr int kCryFrameSpacing = 200;        // frames between two gulls' cries
constexpr int kMostCasterPoints = 16;        // the raft's
constexpr int kListLength = 22;              // the camera and every element
constexpr float kNearPlaneAboveSea = 0.01f;  // scene units, beyond any rounding of its corners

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
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(tool::kSceneDepthFunc);
        glEnable(GL_DITHER);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);

        m_pGL = gl;
        m_pSoundscape = sound;
        SetAlphaTest(1, kSceneAlphaReference);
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
        m_objects.push_back(&m_sky);
        m_objects.push_back(&m_terrain);
        m_objects.push_back(&m_light);
        for (CPalm& palm : m_palms) m_objects.push_back(&palm);
        m_objects.push_back(&m_raft);
        m_objects.push_back(&m_ocean);
        for (CCrate& crate : m_crates) m_objects.push_back(&crate);
        for (CSeagull& gull : m_seagulls) m_objects.push_back(&gull);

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
    glLoadIdentity();
    // The steps inside the frame take its projection and viewport from here.
    const tool::FrameProjection kept(m_frame);
    // The camera, first in the list, sets the view; hidden, it leaves the identity.
    for (int k = 0; k < 16; ++k) m_frame.view[k] = k % 5 == 0 ? 1.0f : 0.0f;
    // The sky's pixels are mostly covered by what comes after it. So it waits: first the land and
    // the palms are drawn (opaque, inside the box); then, before the first shadow blends, the sky
    // is drawn as usual but only inside a rectangle that holds every shadow of the frame, so that
    // each shadow meets exactly the pixels it would have; the rest of the sky comes last and fills
    // only what nothing drawn in front of it covers. Its depth test there passes only where the
    // sky is strictly nearer, which is where it would have won in its own turn.
    bool skyPending = false;
    bool skyFinishing = false;
    const auto drawPendingSky = [&] {
        if (!skyPending) return;
        skyPending = false;
        // As outlines the faces draw their shared edges twice, and there the later face wins only
        // in its own turn: then the sky is drawn whole, here.
        if (Wireframe()) {
            m_sky.Draw();
            return;
        }
        const tool::FrameView& frame = m_frame;
        GLint box[4];
        if (!ShadowScissor(frame, box)) {
            skyFinishing = true;
            return;
        }
        if (frame.CoveredBy(box)) {
            m_sky.Draw();
            return;
        }
        {
            const tool::ScopedScissor scissor(box);
            m_sky.Draw();
        }
        skyFinishing = true;
    };
    for (CSceneObject* element : m_objects) {
        if (!element->m_bVisible) continue;
        if (element == &m_sky) {
            skyPending = true;
        } else if (element->m_bAnimated) {
            if (element != this) drawPendingSky();
            element->Animate();
            if (element == this) std::copy(m_viewMatrix, m_viewMatrix + 16, m_frame.view);
        } else {
            if (!DrawnBeforeSky(element)) drawPendingSky();
            if (element == &m_terrain) PrepareTerrain();
            element->Draw();
            if (!CastsNoShadow(element)) drawPendingSky();
            element->DrawShadow();
        }
        if (element->m_bSoundOn) {
            // A sound that fails this frame is simply not heard; the picture goes on.
            try {
                element->UpdateSound();
            } catch (tonalink::CDMusicException&) {
            }
        }
    }
    drawPendingSky();
    if (skyFinishing) {
        // Where the sea covers whole rows of the window, the sky lies behind it and fails the
        // depth test: the last pass spares them.
        const tool::FrameView& frame = m_frame;
        const GLint* viewport = frame.viewport;
        int seaRow = 0;
        const bool spared = SeaCoversRowsBelow(frame, seaRow);
        const int above[4] = {viewport[0], seaRow, viewport[2], viewport[1] + viewport[3] - seaRow};
        const tool::ScopedScissor scissor(above, spared);
        const tool::ScopedDepthFunc strictlyNearer(GL_LESS);
        m_sky.Draw();
    }
    CountFrame();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_pGL != nullptr) m_pGL->SwapBuffers();
    return 1;
}

bool CScene::DrawnBeforeSky(const CSceneObject* element) const {
    // Opaque or cut out by the alpha test, never blended, and well inside the sky box.
    if (CastsNoShadow(element)) return true;
    for (const CPalm& palm : m_palms)
        if (element == &palm) return true;
    return false;
}

bool CScene::CastsNoShadow(const CSceneObject* element) const { return element == &m_terrain || element == &m_light; }

bool CScene::ShadowScissor(const tool::FrameView& frame, GLint box[4], const CSceneObject* only) const {
    // The shadow casters' points, flattened by their shadow matrices and projected with the view
    // of this frame (the model-view matrix between two elements is the camera's).
    CVector points[kListLength][kMostCasterPoints];
    tool::ShadowCaster casters[kListLength];
    int count = 0;
    for (const CSceneObject* caster : m_objects) {
        // Only what is shown and initialized throws a shadow.
        if (!caster->m_bVisible || !caster->m_bInitialized || (only != nullptr && caster != only)) continue;
        if (count == kListLength) break;
        const int n = ShadowCasterPoints(caster, points[count]);
        if (n == 0) continue;
        casters[count].points = points[count];
        casters[count].count = n;
        casters[count].shadowMatrix = caster->m_shadowMatrix;
        ++count;
    }
    return tool::ShadowScissorBox(frame, casters, count, box);
}

int CScene::ShadowCasterPoints(const CSceneObject* element, CVector points[]) const {
    for (const CPalm& palm : m_palms) {
        if (element != &palm) continue;
        palm.ShadowCasterPoints(points);
        return 4;
    }
    for (const CCrate& crate : m_crates) {
        if (element != &crate) continue;
        crate.ShadowCasterPoints(points);
        return 8;
    }
    if (element != &m_raft) return 0;
    m_raft.ShadowCasterPoints(points);
    return 16;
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
    GLint boxes[4][4];
    int count = 0;
    for (const CPalm& palm : m_palms)
        if (ShadowScissor(frame, boxes[count], &palm)) ++count;
    if (ShadowScissor(frame, boxes[count], &m_raft)) ++count;
    m_terrain.CoverUnderwater(true, boxes, count);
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

void CScene::RestartLoop(const CSceneObject& element, SoundSlot slot) {
    if (m_pSoundscape == nullptr) return;
    if (element.m_bVisible && element.m_bSoundOn) {
        m_pSoundscape->Play(slot, kPlaySecondary);
    } else {
        m_pSoundscape->Stop(slot);
    }
}

void CScene::ToggleElement(int index) {
    if (index < 0 || index >= kSceneElementCount) return;
    ToggleElement(static_cast<SceneElement>(index));
}

void CScene::ToggleElement(SceneElement element) {
    // Flags first, then the soundscape: a failing sound leaves the picture as commanded.
    const auto flip = [](CSceneObject& object) { object.m_bVisible = !object.m_bVisible; };
    switch (element) {
        case SceneElement::Sky:
            flip(m_sky);
            RestartLoop(m_sky, SoundSlot::Sky);
            break;
        case SceneElement::Terrain: flip(m_terrain); break;
        case SceneElement::Ocean:
            flip(m_ocean);
            RestartLoop(m_ocean, SoundSlot::Waves);
            break;
        case SceneElement::Palms:
            for (CPalm& palm : m_palms) flip(palm);
            break;
        case SceneElement::Raft:
            flip(m_raft);
            RestartLoop(m_raft, SoundSlot::Raft);
            break;
        case SceneElement::Crates:
            for (CCrate& crate : m_crates) flip(crate);
            break;
        case SceneElement::Seagulls:
            for (CSeagull& gull : m_seagulls) flip(gull);
            break;
    }
}

int& CScene::Shown(SceneElement element) {
    switch (element) {
        case SceneElement::Sky: return m_sky.m_bVisible;
        case SceneElement::Terrain: return m_terrain.m_bVisible;
        case SceneElement::Ocean: return m_ocean.m_bVisible;
        case SceneElement::Palms: return m_palms[0].m_bVisible;
        case SceneElement::Raft: return m_raft.m_bVisible;
        case SceneElement::Crates: return m_crates[0].m_bVisible;
        case SceneElement::Seagulls: break;
    }
    return m_seagulls[0].m_bVisible;
}

void CScene::EnableSound(int on) {
    // Every element's flag follows this command, the camera's too, so the camera's tells the
    // state in force. Asking for it again changes nothing: playing the loops once more would
    // layer a second copy of each over the one already sounding.
    if ((on != 0) == (m_bSoundOn != 0)) return;
    for (CSceneObject* element : m_objects) element->m_bSoundOn = on;
    if (m_pSoundscape == nullptr) return;
    if (on) {
        if (m_ocean.m_bVisible) m_pSoundscape->Play(SoundSlot::Waves, kPlaySecondary);
        if (m_sky.m_bVisible) m_pSoundscape->Play(SoundSlot::Sky, kPlaySecondary);
        if (m_raft.m_bVisible) m_pSoundscape->Play(SoundSlot::Raft, kPlaySecondary);
    } else {
        m_pSoundscape->Stop(SoundSlot::Waves);
        m_pSoundscape->Stop(SoundSlot::Sky);
        m_pSoundscape->Stop(SoundSlot::Raft);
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
