#pragma once
// CTexturedQuad: one textured quadrilateral, used as a member (sky faces, crate faces, the
// raft's deck) and as a base (terrain, ocean, palms).

#include <memory>
#include <optional>

#include "render/gl_state.h"
#include "render/texture_filter.h"
#include "scene/scene_object.h"

// While it lives, pictures without alpha (bitmaps) are drawn as the scene's full ambient light
// shows them in an opaque white colour: unlit, the picture replacing the colour, and without the
// alpha test, which every such fragment passes. The same pixels, for less work per vertex and
// per pixel. Under any other colour nothing changes.
class OpaqueWhitePicture {
public:
    OpaqueWhitePicture();
    ~OpaqueWhitePicture();
    OpaqueWhitePicture(const OpaqueWhitePicture&) = delete;
    OpaqueWhitePicture& operator=(const OpaqueWhitePicture&) = delete;

private:
    bool white = false;
    std::optional<tool::ScopedDisable> unlit;
    std::optional<tool::ScopedDisable> untested;  // undone first, as the last one set
};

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
    // The same with texturing already on, and left on.
    void DrawTexturedQuad();
    // From now on DrawQuad samples the texture with a plain GL_LINEAR minifying filter whenever
    // the quad is seen magnified at every pixel (the same picture, for less work), and with the
    // texture's own minifying filter, as it is now, otherwise. Binds the texture.
    void SetLinearWhenMagnified();
    // With SetLinearWhenMagnified: where the quad is seen magnified, DrawQuad leaves out the
    // window blocks in which every texel the pixels sample fails the alpha test.
    void SetCutout(std::shared_ptr<const tool::Cutout> cutout);
    // Only the four corners' texture coordinates and vertices, inside a GL_QUADS glBegin the
    // caller has opened with this quad's texture bound.
    void EmitCorners() const;
    // Leaves what DrawTexturedQuad leaves for whatever is drawn next (the bound texture and the
    // last corner's texture coordinates), without drawing: for a quad out of sight.
    void LeaveAsDrawn() const;

    unsigned int m_texture = 0;
    CTexCorner m_corners[4];
    int m_ownMinFilter = 0;  // 0: the texture's filter is never changed
    int m_levelWidth = 0;    // the texture's level-0 size, read on first use
    int m_levelHeight = 0;
    std::shared_ptr<const tool::Cutout> m_pCutout;
};
