#pragma once
// CSeagull: a gull flying a figure-of-eight around its centre, beating its wings, and crying as
// a positioned sound on its frame of the shared frame counter.

#include "scene/scene_object.h"

// The scene-wide frame counter, 0..1999, advanced once per rendered frame.
extern int g_frameCount;
void CountFrame();

class CSeagull : public CSceneObject {
public:
    void Initialize() override;
    void Draw() override;
    void DrawShadow() override {}
    void Animate() override;
    // The wing tips' step of this frame, which Draw takes first.
    void BeatWings();
    void UpdateSound() override;

    void SetFlightAngle(float degrees) { m_flightAngle = degrees; }
    void SetCryFrame(int frame) { m_cryFrame = frame; }
    // The body's turn about y, degrees, at a point of the figure-of-eight (degrees).
    [[nodiscard]] static float Heading(float angle);

    float m_flightAngle = 0.0f;  // degrees along the figure-of-eight
    float m_radius = 60.0f;      // half-width of the figure-of-eight, scene units
    float m_flightSpeed = 0.1f;  // degrees per frame
    float m_wingSpeed = 0.01f;   // wing-tip height change per frame
    float m_offsetX = 0.0f;
    float m_offsetZ = 0.0f;
    int m_cryFrame = 0;
};
