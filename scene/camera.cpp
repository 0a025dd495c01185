#include "scene/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "audio/soundscape.h"
#include "platform/input.h"
#include "render/frame_clip.h"
#include "scene/terrain.h"

namespace {

constexpr float kHorizontalBound = 300.0f;        // |x| and |z|, scene units
constexpr float kUpperBound = 150.0f;             // y, scene units
constexpr float kLowerBoundAboveSpeed = 20.0f;    // the lower bound is speed + 20
constexpr float kTurnDivisor = 80.0f;             // key turn: speed / 80 radians per frame
constexpr float kMousePixelsPerRadian = 1000.0f;  // logical pixels (device pixels at scale 1)
constexpr float kLookGain = 2.0f;                 // target height change per 1000 pixels of mouse travel
constexpr float kDefaultDpi = 96.0f;              // a logical pixel
constexpr float kLookLimit = 8.0f;                // target height within this of the eye's
constexpr int kTerrainClearance = 10;             // scene units above the height sample
constexpr int kTerrainIndexOffset = 228;          // half the terrain's samples
constexpr short kKeyDown = 0x80;

bool KeyHeld(int virtualKey) { return (platform::Input().GetKeyState(virtualKey) & kKeyDown) != 0; }

// Moves one axis of eye and target by component x step, unless the flag on the side the step
// points to says the eye is already beyond the bound there.
void StepAxis(float& eye, float& target, float component, float step, int beyondUpper, int beyondLower) {
    const bool stepPositive = step > 0.0f;
    const bool componentPositive = component > 0.0f;
    if (stepPositive == componentPositive) {
        if (beyondUpper) return;
    } else if (beyondLower) {
        return;
    }
    eye += component * step;
    target += component * step;
}

}  // namespace

void CCamera::SetCamera(float px, float py, float pz, float tx, float ty, float tz, float ux, float uy, float uz) {
    m_position = CVector(px, py, pz);
    m_target = CVector(tx, ty, tz);
    m_up = CVector(ux, uy, uz);
}

void CCamera::SetViewSize(int width, int height) {
    m_nViewWidth = width;
    m_nViewHeight = height;
}

void CCamera::SetSpeed(float speed) { m_speed = speed; }

void CCamera::SetTerrain(CTerrain* terrain) { m_pTerrain = terrain; }

void CCamera::Animate() {
    ReadKeys();
    MouseLook();
    ApplyView();
    // After the view has been set, so a lift of the eye shows in the next frame.
    ApplyLimits();
    if (m_pSound != nullptr) {
        m_pSound->SetListenerPosition(m_position.x, m_position.y, m_position.z);
        m_pSound->SetListenerOrientation(m_position.x - m_target.x, 0.0f, m_position.z - m_target.z, 0.0f, 1.0f, 0.0f);
    }
}

void CCamera::Move(float step) {
    // The view vector is not normalised: its length scales the step.
    const CVector view = m_target - m_position;
    StepAxis(m_position.x, m_target.x, view.x, step, m_bBeyondPlusX, m_bBeyondMinusX);
    StepAxis(m_position.y, m_target.y, view.y, step, m_bAbove, m_bBelow);
    StepAxis(m_position.z, m_target.z, view.z, step, m_bBeyondPlusZ, m_bBeyondMinusZ);
}

void CCamera::Turn(float aboutX, float aboutY, float aboutZ) {
    // Every rotation reads the view vector as it was before any of them.
    const CVector view = m_target - m_position;
    if (aboutX != 0.0f) {
        const float s = static_cast<float>(std::sin(static_cast<double>(aboutX)));
        const float c = static_cast<float>(std::cos(static_cast<double>(aboutX)));
        m_target.z = m_position.z + s * view.y + c * view.z;
        m_target.y = m_position.y + c * view.y - s * view.z;
    }
    if (aboutY != 0.0f) {
        const float s = static_cast<float>(std::sin(static_cast<double>(aboutY)));
        const float c = static_cast<float>(std::cos(static_cast<double>(aboutY)));
        m_target.z = m_position.z + s * view.x + c * view.z;
        m_target.x = m_position.x + c * view.x - s * view.z;
    }
    if (aboutZ != 0.0f) {
        const float s = static_cast<float>(std::sin(static_cast<double>(aboutZ)));
        const float c = static_cast<float>(std::cos(static_cast<double>(aboutZ)));
        m_target.x = m_position.x + s * view.y + c * view.x;
        m_target.y = m_position.y + c * view.y - s * view.x;
    }
}

void CCamera::ApplyView() {
    gluLookAt(m_position.x, m_position.y, m_position.z, m_target.x, m_target.y, m_target.z, m_up.x, m_up.y, m_up.z);
    tool::LookAtView(m_position, m_target, m_up, m_viewMatrix);
}

void CCamera::ReadKeys() {
    if (KeyHeld(platform::VK_UP)) Move(m_speed);
    if (KeyHeld(platform::VK_DOWN)) Move(-m_speed);
    if (KeyHeld(platform::VK_LEFT)) Turn(0.0f, -m_speed / kTurnDivisor, 0.0f);
    if (KeyHeld(platform::VK_RIGHT)) Turn(0.0f, m_speed / kTurnDivisor, 0.0f);
}

void CCamera::MouseLook() {
    if (m_bMouseLook == 0) return;
    platform::InputService& input = platform::Input();
    platform::RECT client;
    input.GetClientRect(m_hWnd, &client);
    platform::POINT centre{client.left, client.top};
    input.ClientToScreen(m_hWnd, &centre);
    centre.x += m_nViewWidth / 2;
    centre.y += m_nViewHeight / 2;

    platform::POINT cursor;
    input.GetCursorPos(&cursor);
    if (cursor.x == centre.x && cursor.y == centre.y) return;
    input.SetCursorPos(centre.x, centre.y);

    // The cursor and the centre are in device pixels; on a scaled desktop a logical pixel is
    // several of them, and the mouse turns the view per logical pixel.
    const UINT dpi = input.GetDpiForWindow(m_hWnd);
    const float pixelsPerRadian = kMousePixelsPerRadian * (dpi > 0 ? static_cast<float>(dpi) / kDefaultDpi : 1.0f);
    const float dx = static_cast<float>(centre.x - cursor.x) / pixelsPerRadian;
    const float dy = static_cast<float>(centre.y - cursor.y) / pixelsPerRadian;
    m_target.y += kLookGain * dy;
    if (m_target.y - m_position.y > kLookLimit) m_target.y = m_position.y + kLookLimit;
    if (m_target.y - m_position.y < -kLookLimit) m_target.y = m_position.y - kLookLimit;
    // Moving the mouse right turns right.
    Turn(0.0f, -dx, 0.0f);
}

void CCamera::ApplyLimits() {
    m_bBeyondPlusX = m_position.x > kHorizontalBound;
    m_bBeyondMinusX = m_position.x < -kHorizontalBound;
    m_bBeyondPlusZ = m_position.z > kHorizontalBound;
    m_bBeyondMinusZ = m_position.z < -kHorizontalBound;
    m_bAbove = m_position.y > kUpperBound;
    m_bBelow = m_position.y < m_speed + kLowerBoundAboveSpeed;

    if (m_pTerrain == nullptr) return;
    const CVector& origin = m_pTerrain->m_position;
    const CVector& extent = m_pTerrain->m_size;
    const bool overTerrain = origin.x <= m_position.x && m_position.x < origin.x + extent.x &&
                             origin.z <= m_position.z && m_position.z < origin.z + extent.z;
    if (!overTerrain) return;

    const int column = static_cast<int>(m_position.x) + kTerrainIndexOffset;
    const int row = static_cast<int>(m_position.z) + kTerrainIndexOffset;
    const int height = m_pTerrain->GetHeight(column, row);
    const float lowest = static_cast<float>(height + kTerrainClearance);
    // The eye is only ever lifted, never lowered towards the ground.
    if (m_position.y < lowest) {
        m_target.y += lowest - m_position.y;
        m_up = CVector(0.0f, 1.0f, 0.0f);
        m_position.y = lowest;
    }
}
