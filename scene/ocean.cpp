// The sea: a tide that rises slowly and falls a little faster, and a wave sound once per low
// point whose volume grows with the listener's distance from the centre of the scene.

#include "scene/ocean.h"

#include <GL/gl.h>

#include <cmath>

#include "audio/soundscape.h"
#include "platform/resource_ids.h"
#include "render/render_state.h"
#include "render/texture_loader.h"

namespace {

constexpr float kRisingSpeed = 0.03f;    // scene units per frame
constexpr float kFallingSpeed = -0.04f;  // the sea falls faster than it rises
static_assert(-kFallingSpeed <= COcean::kLargestStep && kRisingSpeed <= COcean::kLargestStep);

}  // namespace

long COcean::WaveVolume(float listenerX, float listenerZ) {
    // Hundredths of a decibel: -20 dB over the centre, 0.25 dB louder per unit along the
    // larger axis, full volume from 80 units outwards.
    const int ax = static_cast<int>(std::fabs(listenerX));
    const int az = static_cast<int>(std::fabs(listenerZ));
    const int m = ax > az ? ax : az;
    long volume = 25L * m - 2000L;
    if (volume >= 0) {
        volume = 0;
    }
    return volume;
}

void COcean::Initialize() {
    const float sx = m_size.x;
    const float sy = m_size.y;
    const float sz = m_size.z;
    // The texture is stretched once over the whole square, so the sea pales towards the horizon.
    SetCorners(CTexCorner(-sx, sy, -sz, 1, 1), CTexCorner(-sx, sy, sz, 1, 0), CTexCorner(sx, sy, sz, 0, 0),
               CTexCorner(sx, sy, -sz, 0, 1));
    SetTexture(tool::LoadTexture(kPictureSea, nullptr, 1, 0));  // blue centre fading to grey
    // Seen from above, the sea is magnified near the eye and minified towards the horizon.
    SetLinearWhenMagnified();
    SetSplitByRows();
    m_bInitialized = 1;
}

void COcean::Draw() {
    if (!m_bInitialized) {
        return;
    }
    tool::ModelView::Push();
    Translate(m_position.x, m_position.y, m_position.z);
    {
        const OpaqueWhitePicture white;  // the sea is a bitmap
        DrawQuad();
    }
    tool::ModelView::Pop();
}

void COcean::Animate() {
    // A sea that never got its quad stands still and stays silent.
    if (!m_bInitialized) {
        return;
    }
    // Both limits are tested before the step, so the level overshoots each by less than a step.
    if (m_position.y > m_highTide) {
        m_tideSpeed = kFallingSpeed;
    }
    if (m_position.y < m_lowTide) {
        m_tideSpeed = kRisingSpeed;
        m_bWaveDue = 1;
    }
    m_position.y += m_tideSpeed;
    Draw();
}

void COcean::UpdateSound() {
    if (!m_bInitialized || !m_bWaveDue || m_pSound == nullptr) {
        return;
    }
    const float* listener = m_pSound->GetListenerPosition();
    m_pSound->SetVolume(SoundSlot::Waves, WaveVolume(listener[0], listener[2]));
    m_pSound->Play(SoundSlot::Waves, kPlaySecondary);
    // Cleared only after a successful play: a failed one leaves the wave due for the next frame.
    m_bWaveDue = 0;
}

void COcean::SetTideLimits(float high, float low) {
    m_highTide = high;
    m_lowTide = low;
}
