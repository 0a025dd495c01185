#pragma once
// CTexturedQuad: one textured quadrilateral, used as a member (sky faces, crate faces, the
// raft's deck) and as a base (terrain, ocean, palms).

#include "scene/scene_object.h"

class CTexturedQuad : public CSceneObject {
public:
    CTexturedQuad() = default;
    ~CTexturedQuad();  // deletes m_texture

    void Initialize() override {}
    void Draw() override {}
    void DrawShadow() override {}
    void Animate() override {}
    void UpdateSound() override {}

    void SetCorners(CTexCorner a, CTexCorner b, CTexCorner c, CTexCorner d);
    void SetTexture(unsigned int name);
    // Draws the four corners as one GL_QUADS quad with the texture; no transformation.
    void DrawQuad();
    // Only the four corners' texture coordinates and vertices, inside a GL_QUADS glBegin the
    // caller has opened with this quad's texture bound.
    void EmitCorners() const;

    unsigned int m_texture = 0;
    CTexCorner m_corners[4];
};
