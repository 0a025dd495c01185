// Palms: one picture on two upright quads crossing along the trunk, and its silhouette
// flattened onto the ground. The scene's alpha test cuts the transparent background away.

#include "scene/palm.h"

#include <GL/gl.h>

#include "platform/resource_ids.h"
#include "render/render_state.h"
#include "render/texture_loader.h"
#include "render/view_volume.h"

unsigned int CPalm::s_textures[2] = {0, 0};
std::shared_ptr<const tool::Cutout> CPalm::s_cutouts[2];

void CPalm::LoadTextures() {
    // The pictures' transparent texels, judged for the alpha test in force (the scene's).
    GLenum function = 0;
    GLfloat reference = 0;
    tool::RenderState::AlphaFunctionIn(function, reference);
    // Both 128 x 128: the round one for palms of kind 1, the bowed one for every other kind.
    s_textures[0] = tool::LoadTexture(kPicturePalmRound, "TGA", 0, 0);
    s_cutouts[0] = tool::Cutout::FromBoundTexture(reference);
    s_textures[1] = tool::LoadTexture(kPicturePalmBowed, "TGA", 0, 0);
    s_cutouts[1] = tool::Cutout::FromBoundTexture(reference);
}

void CPalm::Initialize() {
    const float sx = m_size.x;
    const float sy = m_size.y;
    // Upright in the x-y plane with the picture's bottom row at the foot.
    SetCorners(CTexCorner(0, sy, 0, 0, 1), CTexCorner(sx, sy, 0, 1, 1), CTexCorner(sx, 0, 0, 1, 0),
               CTexCorner(0, 0, 0, 0, 0));
    SetTexture(m_kind == 1 ? s_textures[0] : s_textures[1]);
    // Near the camera, where a palm covers most of the picture, its texture is magnified, and
    // most of the quad shows nothing.
    SetLinearWhenMagnified();
    SetCutout(m_kind == 1 ? s_cutouts[0] : s_cutouts[1]);
    m_bInitialized = 1;
}

void CPalm::Draw() {
    if (!m_bInitialized) {
        return;
    }
    tool::ModelView::Push();
    Translate(m_position.x, m_position.y, m_position.z);
    // Both quads lie in this box around the trunk; out of sight, nothing is sent.
    CVector corners[8];
    tool::BoxCorners(CVector(0, 0, -m_size.x), CVector(m_size.x, m_size.y, m_size.x), corners);
    if (tool::OutsideView(corners, 8)) {
        // The elements after it find what a drawn palm leaves.
        tool::ModelView::Pop();
        LeaveAsDrawn();
        tool::RenderState::Disable(GL_TEXTURE_2D);
        m_angle = 90;
        return;
    }
    DrawQuad();
    // The second quad is turned a quarter about the trunk, the first quad's vertical centre line.
    const float halfWidth = m_size.x / 2;
    Translate(halfWidth, 0, halfWidth);
    Rotate(90, 0, 1, 0);
    DrawQuad();
    tool::ModelView::Pop();
}

void CPalm::ShadowCasterPoints(CVector points[4]) const {
    const CVector& p = m_position;
    points[0] = CVector(p.x, p.y, p.z);
    points[1] = CVector(p.x + m_size.x, p.y, p.z);
    points[2] = CVector(p.x + m_size.x, p.y + m_size.y, p.z);
    points[3] = CVector(p.x, p.y + m_size.y, p.z);
}

void CPalm::DrawShadow() {
    if (!m_bInitialized) {
        return;
    }
    // Only the first quad throws a shadow: the palm's silhouette, in translucent black.
    CVector casters[4];
    ShadowCasterPoints(casters);
    if (tool::OutsideView(casters, 4, m_shadowMatrix)) {
        LeaveShadowAsDrawn();
        LeaveAsDrawn();
        tool::RenderState::Disable(GL_TEXTURE_2D);
        return;
    }
    BeginShadow();
    tool::ModelView::Push();
    Translate(m_position.x, m_position.y, m_position.z);
    DrawQuad();
    tool::ModelView::Pop();
    EndShadow();
}
