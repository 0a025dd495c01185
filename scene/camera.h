#pragma once
// CCamera: the free-flying first-person eye. Each frame it polls the arrow keys and the mouse,
// sets the view, keeps the eye inside the scene's box and above the ground, and hands its
// position and heading to the soundscape as the listener. Scene units and radians throughout;
// speeds are per frame.

#include "platform/types.h"
#include "scene/scene_object.h"

class CTerrain;

class CCamera : public CSceneObject {
public:
    CCamera() = default;

    void Initialize() override {}
    void Draw() override {}
    void DrawShadow() override {}
    void Animate() override;  // ReadKeys, MouseLook, ApplyView, ApplyLimits, listener
    void UpdateSound() override {}

    void SetCamera(float px, float py, float pz, float tx, float ty, float tz, float ux, float uy, float uz);
    void SetViewSize(int width, int height);
    void SetSpeed(float speed);
    void SetTerrain(CTerrain* terrain);
    void SetWindow(HWND window) { m_hWnd = window; }

    void Move(float step);
    void Turn(float aboutX, float aboutY, float aboutZ);
    void ApplyView();
    void ReadKeys();
    void MouseLook();
    void ApplyLimits();

    int m_nViewWidth = 0;  // client area, device pixels
    int m_nViewHeight = 0;
    float m_speed = 0.0f;  // scene units per frame along the view vector
    int m_bBeyondPlusX = 0;
    int m_bBeyondMinusX = 0;
    int m_bAbove = 0;
    int m_bBelow = 0;
    int m_bBeyondPlusZ = 0;
    int m_bBeyondMinusZ = 0;
    CVector m_target;
    CVector m_up;
    CTerrain* m_pTerrain = nullptr;
    int m_bMouseLook = 0;
    HWND m_hWnd = nullptr;
    // The view ApplyView last set, as GL holds it (column-major): kept so it is never read back.
    float m_viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

protected:
    ~CCamera() = default;
};
