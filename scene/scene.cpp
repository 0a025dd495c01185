#include "scene/scene.h"

#include <GL/gl.h>

#include <cstdlib>

#include "platform/app_exception.h"
#include "platform/message_box.h"
#include "audio/soundscape.h"
#include "audio/tonalink/exception.h"
#include "render/opengl.h"

namespace {

constexpr DWORD kSecondarySegment = 128;  // a sound that mixes with whatever else plays
constexpr DWORD kControlSegment = 512;    // the music
constexpr DWORD kRepeatForever = static_cast<DWORD>(-1);
constexpr long kMusicVolume = -1000;      // hundredths of a decibel: -10 dB
constexpr int kRaftSlot = 2;              // effects performance
constexpr int kSkySlot = 3;               // ambience performance, like the two below
constexpr int kWaveSlot = 4;
constexpr int kMusicSlot = 5;
constexpr float kSceneAlphaReference = 0.5f;
constexpr int kCryFrameSpacing = 200;     // frames between two gulls' cries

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

BOOL CScene::Init(COpenGL* gl, CSoundscape* sound, HWND window, int width, int height) {
    try {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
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
        m_objects.reserve(22);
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
    for (CSceneObject* element : m_objects) {
        if (!element->m_bVisible) continue;
        if (element->m_bAnimated) {
            element->Animate();
        } else {
            element->Draw();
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
    CountFrame();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_pGL != nullptr) m_pGL->SwapBuffers();
    return 1;
}

BOOL CScene::Resize(int width, int height) {
    SetViewSize(width, height);
    return 1;
}

void CScene::RestartLoop(const CSceneObject& element, int slot, bool onEffects) {
    if (m_pSoundscape == nullptr) return;
    if (element.m_bVisible && element.m_bSoundOn) {
        m_pSoundscape->Play(slot, kSecondarySegment, onEffects);
    } else {
        m_pSoundscape->Stop(slot, onEffects);
    }
}

void CScene::ToggleElement(int index) {
    // Flags first, then the soundscape: a failing sound leaves the picture as commanded.
    const auto flip = [](CSceneObject& element) { element.m_bVisible = !element.m_bVisible; };
    switch (index) {
    case 0:
        flip(m_sky);
        RestartLoop(m_sky, kSkySlot, false);
        break;
    case 1:
        flip(m_terrain);
        break;
    case 2:
        flip(m_ocean);
        RestartLoop(m_ocean, kWaveSlot, false);
        break;
    case 3:
        for (CPalm& palm : m_palms) flip(palm);
        break;
    case 4:
        flip(m_raft);
        RestartLoop(m_raft, kRaftSlot, true);
        break;
    case 5:
        for (CCrate& crate : m_crates) flip(crate);
        break;
    case 6:
        for (CSeagull& gull : m_seagulls) flip(gull);
        break;
    default:
        break;
    }
}

void CScene::EnableSound(int on) {
    // Every element's flag follows this command, the camera's too, so the camera's tells the
    // state in force. Asking for it again changes nothing: playing the loops once more would
    // layer a second copy of each over the one already sounding.
    if ((on != 0) == (m_bSoundOn != 0)) return;
    for (CSceneObject* element : m_objects) element->m_bSoundOn = on;
    if (m_pSoundscape == nullptr) return;
    if (on) {
        if (m_ocean.m_bVisible) m_pSoundscape->Play(kWaveSlot, kSecondarySegment, false);
        if (m_sky.m_bVisible) m_pSoundscape->Play(kSkySlot, kSecondarySegment, false);
        if (m_raft.m_bVisible) m_pSoundscape->Play(kRaftSlot, kSecondarySegment, true);
    } else {
        m_pSoundscape->Stop(kWaveSlot, false);
        m_pSoundscape->Stop(kSkySlot, false);
        m_pSoundscape->Stop(kRaftSlot, true);
    }
}

void CScene::EnableMusic(int on) {
    // As with the sounds: a second Music on would start another copy over the one playing.
    if ((on != 0) == (m_bMusicOn != 0)) return;
    m_bMusicOn = on != 0 ? 1 : 0;
    if (m_pSoundscape == nullptr) return;
    if (on) {
        m_pSoundscape->SetVolume(kMusicSlot, kMusicVolume);
        m_pSoundscape->SetRepeats(kMusicSlot, kRepeatForever);
        m_pSoundscape->Play(kMusicSlot, kControlSegment, false);
    } else {
        m_pSoundscape->Stop(kMusicSlot, false);
    }
}
