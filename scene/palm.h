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
    // Loads the two pictures that all palms share; throws CAppException.
    static void LoadTextures();

    int m_kind = 0;  // 1: picture 102; any other value: picture 121
    static unsigned int s_textures[2];
};
