#pragma once
// CSkyBox: five textured faces around the whole scene, fixed in the world; it also starts the
// scene's ambient sound loop.

#include "scene/textured_quad.h"

class CSkyBox : public CSceneObject {
public:
    void Initialize() override;
    // Begins to prepare the faces' bitmaps for Initialize (see tool::PrepareTexture).
    static void PrepareTextures();
    void Draw() override;
    void DrawShadow() override {}
    void Animate() override {}
    void UpdateSound() override {}

    // top, -z side, +z side, -x side, +x side
    CTexturedQuad m_faces[5];
};
