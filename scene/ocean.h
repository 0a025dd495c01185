#pragma once
// COcean: the sea, one large textured quad whose level rises and falls like a tide; each low
// point makes a wave sound due, louder the farther the listener is from the scene's centre.

#include "scene/textured_quad.h"

class COcean : public CTexturedQuad {
public:
    void Initialize() override;
    void Draw() override;
    void DrawShadow() override {}
    void Animate() override;
    void UpdateSound() override;

    void SetTideLimits(float high, float low);
    // The surface's height now, and the most one frame's step moves it.
    [[nodiscard]] float Level() const { return m_position.y + m_size.y; }
    static constexpr float kLargestStep = 0.04f;
    // The lowest the surface ever comes: the low tide, overshot by less than a step.
    [[nodiscard]] float LowestLevel() const { return m_lowTide - kLargestStep + m_size.y; }
    // The wave's volume, hundredths of a decibel, for a listener at (x, z).
    [[nodiscard]] static long WaveVolume(float listenerX, float listenerZ);

    float m_highTide = 0.0f;
    float m_lowTide = 0.0f;
    int m_bWaveDue = 1;
    float m_tideSpeed = 0.03f;  // level change per frame: +0.03 rising, -0.04 falling
};
