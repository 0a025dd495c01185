#pragma once
// CPalm: a palm picture on two vertical quads crossing along the trunk, with a translucent
// silhouette shadow on the ground.

#include "scene/textured_quad.h"

class CPalm : public CTexturedQuad {
public:
    void Initialize() override;
    void Draw() override;
    void DrawShadow() override;
    void Animate() override {}
    void UpdateSound() override {}

    void SetKind(int kind) { m_kind = kind; }
    // World-space corners of what DrawShadow flattens (before the shadow matrix).
    void ShadowCasterPoints(CVector points[4]) const;
    // Loads the two pictures that all palms share; throws CAppException.
    static void LoadTextures();

    int m_kind = 0;                     // 1: the round palm picture; any other value: the bowed one
    static unsigned int s_textures[2];  // the round and the bowed picture, shared by all palms
    static std::shared_ptr<const tool::Cutout> s_cutouts[2];  // which of their texels can show
};
