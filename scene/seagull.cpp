// Seagulls: flat coloured birds flying figures of eight around their centres, beating their
// wings, and crying as positioned sounds on their frame of the shared frame counter.

#include "scene/seagull.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "audio/soundscape.h"
#include "render/gl_state.h"
#include "render/render_state.h"
#include "render/view_volume.h"

int g_frameCount = 0;

void CountFrame() {
    // One cry schedule period: 2000 frames, 56 s at one frame per 28 ms.
    ++g_frameCount;
    if (g_frameCount >= 2000) {
        g_frameCount = 0;
    }
}

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kCryMinDistance = 15.0f;  // scene units
constexpr float kWingTop = 0.3f;          // the beat turns down once above this height
constexpr float kWingStep = 0.01f;        // wing-tip height change per frame
constexpr float kModelHalfLength = 1.0f;  // the model lies within x -0.94 .. 0.7
constexpr float kModelHalfSpan = 2.0f;    // and z -1.95 .. 1.95
// The normal the gulls are lit with: the raft's mast's last, which they always had.
constexpr float kLitNormal[3] = {0, 1, 0};

// One polygon of the gull: 'W' in a vertex's y stands for the current wing-tip height.
struct GullVertex {
    float x;
    bool onWing;  // y is the wing-tip height, else 0
    float z;
};
struct GullPolygon {
    GLenum kind;
    unsigned char r, g, b;
    int count;
    GullVertex v[4];
};

// Model space: body in y = 0, beak towards -x, wings along z. The wings are not mirror images.
constexpr GullPolygon kGull[] = {
    {GL_TRIANGLES, 0, 0, 0, 3, {{-0.3f, true, -1.95f}, {-0.5f, true, -1.35f}, {-0.3f, true, -1.35f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{-0.3f, true, -1.35f}, {-0.3f, true, -0.55f}, {-0.7f, true, -0.55f}, {-0.5f, true, -1.35f}}},
    {GL_TRIANGLES, 255, 255, 255, 3, {{-0.7f, true, -0.55f}, {-0.3f, true, -0.55f}, {-0.3f, false, -0.15f}}},
    {GL_TRIANGLES, 255, 255, 255, 3, {{-0.3f, true, -0.55f}, {-0.1f, false, -0.15f}, {-0.3f, false, -0.15f}}},
    {GL_TRIANGLES, 255, 255, 255, 3, {{0.2f, false, -0.05f}, {0.7f, false, 0.05f}, {0.2f, false, 0.15f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{-0.1f, false, -0.15f}, {0.2f, false, -0.05f}, {0.2f, false, 0.15f}, {-0.1f, false, 0.25f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{-0.3f, false, -0.15f}, {-0.1f, false, -0.15f}, {-0.1f, false, 0.25f}, {-0.3f, false, 0.25f}}},
    {GL_TRIANGLES, 255, 255, 255, 3, {{-0.6f, false, 0.05f}, {-0.3f, false, -0.15f}, {-0.3f, false, 0.25f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{0.0f, false, 0.12f}, {-0.5f, false, -0.02f}, {-0.7f, false, -0.02f}, {-0.7f, false, 0.12f}}},
    {GL_TRIANGLES, 241, 234, 62, 3, {{-0.94f, false, 0.05f}, {-0.7f, false, 0.12f}, {-0.7f, false, -0.02f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{-0.3f, false, 0.25f}, {-0.1f, false, 0.25f}, {-0.3f, true, 0.65f}, {-0.7f, true, 0.65f}}},
    {GL_QUADS,
     255,
     255,
     255,
     4,
     {{-0.7f, true, 0.65f}, {-0.3f, true, 0.65f}, {-0.3f, true, 1.35f}, {-0.4f, true, 1.45f}}},
    {GL_TRIANGLES, 0, 0, 0, 3, {{-0.3f, true, 1.35f}, {-0.3f, true, 1.95f}, {-0.4f, true, 1.45f}}},
};

}  // namespace

float CSeagull::Heading(float angle) {
    // Keeps the beak (-x in the model) close to the direction of flight; the two half-turns
    // undo the jumps of the arc tangent, so the heading varies continuously modulo 360.
    const float onX = static_cast<float>(std::cos(2 * angle * kPi / 360));
    const float onZ = static_cast<float>(std::cos(4 * angle * kPi / 360));
    float heading = static_cast<float>(std::atan(onX / onZ)) * 360 / (2 * kPi) + 90;
    if (angle >= 45 && angle < 135) {
        heading += 180;
    }
    if (angle >= 225 && angle < 315) {
        heading -= 180;
    }
    return heading;
}

void CSeagull::Initialize() {
    // The gull draws without resources; only its sound distances are set here.
    m_bInitialized = 1;
    if (m_pSound == nullptr) {
        return;
    }
    m_pSound->SetMinDistance(SoundSlot::GullCry, kCryMinDistance);
    m_pSound->SetMinDistance(SoundSlot::GullLaugh, kCryMinDistance);
}

void CSeagull::Animate() {
    if (!m_bInitialized) {
        return;
    }
    // The excess over a full turn is dropped, not carried.
    m_flightAngle += m_flightSpeed;
    if (m_flightAngle > 360) {
        m_flightAngle = 0;
    }
    // A 1 : 2 Lissajous figure of eight, 120 units wide and deep around the centre.
    const float angle = m_flightAngle;
    m_offsetX = static_cast<float>(std::sin(2 * angle * kPi / 360)) * m_radius;
    m_offsetZ = static_cast<float>(std::sin(4 * angle * kPi / 360)) * m_radius;
    const float heading = Heading(angle);

    tool::ModelView::Push();
    Translate(m_position.x + m_offsetX, m_position.y, m_position.z + m_offsetZ);
    Rotate(heading, 0, 1, 0);
    // A gull out of sight beats its wings all the same, and leaves what a drawn one leaves.
    CVector corners[8];
    tool::BoxCorners(CVector(-kModelHalfLength, -2 * kWingStep, -kModelHalfSpan),
                     CVector(kModelHalfLength, kWingTop + 2 * kWingStep, kModelHalfSpan), corners);
    if (tool::OutsideView(corners, 8)) {
        BeatWings();
        tool::handed_on::Normal(kLitNormal);
        tool::handed_on::WhiteTextured();
    } else {
        Draw();
    }
    tool::ModelView::Pop();
}

void CSeagull::BeatWings() {
    // The wing tips swing between 0 and 0.31 above the body: 62 frames per beat.
    m_size.y += m_wingSpeed;
    if (m_size.y > kWingTop) {
        m_wingSpeed = -kWingStep;
    }
    if (m_size.y < 0) {
        m_wingSpeed = kWingStep;
    }
}

void CSeagull::Draw() {
    if (!m_bInitialized) {
        return;
    }
    BeatWings();
    const float wing = m_size.y;

    tool::RenderState::Disable(GL_TEXTURE_2D);
    // The gulls send no normals of their own: they are lit with the one the raft's mast has
    // always left current, and ask for it here so that the raft's drawing no longer decides.
    tool::handed_on::Normal(kLitNormal);
    // Consecutive polygons of the same kind share one glBegin/glEnd pair.
    GLenum open = 0;
    for (const GullPolygon& polygon : kGull) {
        if (polygon.kind != open) {
            if (open != 0) {
                glEnd();
            }
            glBegin(polygon.kind);
            open = polygon.kind;
        }
        tool::RenderState::SendColour(polygon.r, polygon.g, polygon.b);
        for (int k = 0; k < polygon.count; ++k) {
            const GullVertex& v = polygon.v[k];
            glVertex3f(v.x, v.onWing ? wing : 0.0f, v.z);
        }
    }
    glEnd();
    tool::handed_on::WhiteTextured();
}

void CSeagull::UpdateSound() {
    if (!m_bInitialized || g_frameCount != m_cryFrame || m_pSound == nullptr) {
        return;
    }
    // Either cry slot; the position is the one this frame's flight step computed.
    const SoundSlot slot = std::rand() % 2 == 0 ? SoundSlot::GullCry : SoundSlot::GullLaugh;
    m_pSound->SetSourcePosition(slot, m_position.x + m_offsetX, m_position.y, m_position.z + m_offsetZ);
    m_pSound->Play(slot, kPlaySecondary);
}
