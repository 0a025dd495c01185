#pragma once
// CRaft: the tilted raft, with its deck, two beams, mast and waving flag; its endless sound
// sits at the flag, and it copies the camera's listener into the audio library each frame.

#include "scene/crate.h"
#include "scene/flag.h"
#include "scene/textured_quad.h"

struct GLUquadric;

class CRaft : public CSceneObject {
public:
    CRaft() = default;
    ~CRaft();  // deletes the mast's quadric

    void Initialize() override;
    void Draw() override;
    void DrawShadow() override;
    void Animate() override {}
    void UpdateSound() override;

    // World-space corners of two boxes around the mast and the flag, as DrawShadow tilts them
    // (before the shadow matrix); the flag's box holds it in every phase of its wave.
    void ShadowCasterPoints(CVector points[16]) const;
    // The mast's cylinder, along +z from the current origin; nothing without a quadric.
    void DrawMast();
    // The current normal as a drawn mast leaves it, for a mast out of sight.
    void LeaveMastNormal() const;

    CTexturedQuad m_deck;
    CCrate m_beams[2];
    CFlag m_flag;
    GLUquadric* m_pQuadric = nullptr;  // created once, kept for every mast drawn
};
