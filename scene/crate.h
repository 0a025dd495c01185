#pragma once
// CCrate: an open-bottomed, axis-aligned textured box centred on its position, with a flattened
// shadow; also the raft's beams.

#include "scene/textured_quad.h"

class CCrate : public CSceneObject {
public:
    void Initialize() override;
    void Draw() override;
    void DrawShadow() override;
    void Animate() override {}
    void UpdateSound() override {}

    // World-space corners of the box DrawShadow flattens (before the shadow matrix).
    void ShadowCasterPoints(CVector points[8]) const;

    // front (+z), back (-z), top (+y), right (+x), left (-x)
    CTexturedQuad m_faces[5];
};
