// Crates: five textured faces of an open-bottomed box around the position, each carrying the
// whole plank texture once, and the box flattened onto the ground as its shadow.

#include "scene/crate.h"

#include <GL/gl.h>

#include "platform/resource_ids.h"
#include "render/opengl.h"
#include "render/render_state.h"
#include "render/texture_loader.h"
#include "render/view_volume.h"

void CCrate::Initialize() {
    // 256 x 256 bitmap of planks with a diagonal brace.
    const unsigned int texture = tool::LoadTexture(kPictureCrate, nullptr, 1, 0);
    for (CTexturedQuad& face : m_faces) {
        face.SetTexture(texture);
    }
    const float sx = m_size.x;
    const float sy = m_size.y;
    const float sz = m_size.z;
    // Every face is wound counter-clockwise seen from outside, which the shadow's culling needs.
    m_faces[0].SetCorners(CTexCorner(-sx, -sy, sz, 0, 0), CTexCorner(sx, -sy, sz, 1, 0), CTexCorner(sx, sy, sz, 1, 1),
                          CTexCorner(-sx, sy, sz, 0, 1));
    m_faces[1].SetCorners(CTexCorner(-sx, -sy, -sz, 1, 0), CTexCorner(-sx, sy, -sz, 1, 1),
                          CTexCorner(sx, sy, -sz, 0, 1), CTexCorner(sx, -sy, -sz, 0, 0));
    m_faces[2].SetCorners(CTexCorner(-sx, sy, -sz, 0, 1), CTexCorner(-sx, sy, sz, 0, 0), CTexCorner(sx, sy, sz, 1, 0),
                          CTexCorner(sx, sy, -sz, 1, 1));
    m_faces[3].SetCorners(CTexCorner(sx, -sy, -sz, 1, 0), CTexCorner(sx, sy, -sz, 1, 1), CTexCorner(sx, sy, sz, 0, 1),
                          CTexCorner(sx, -sy, sz, 0, 0));
    m_faces[4].SetCorners(CTexCorner(-sx, -sy, -sz, 0, 0), CTexCorner(-sx, -sy, sz, 1, 0),
                          CTexCorner(-sx, sy, sz, 1, 1), CTexCorner(-sx, sy, -sz, 0, 1));
    m_bInitialized = 1;
}

void CCrate::Draw() {
    if (!m_bInitialized) {
        return;
    }
    tool::ModelView::Push();
    Translate(m_position.x, m_position.y, m_position.z);
    // Here and flattened as the shadow: out of sight, nothing is sent.
    CVector corners[8];
    tool::BoxCorners(CVector(-m_size.x, -m_size.y, -m_size.z), m_size, corners);
    if (tool::OutsideView(corners, 8)) {
        // The elements after it find what a drawn crate leaves.
        tool::ModelView::Pop();
        m_faces[4].LeaveAsDrawn();
        tool::RenderState::Disable(GL_TEXTURE_2D);
        return;
    }
    // The five faces share the planks: texturing is switched on and the picture bound once for
    // all of them, not per face. Each face stays a draw of its own all the same: Mesa would join
    // back-to-back quads into one draw, and its software rasterizer then rounds a few pixels
    // along the faces' edges differently. An empty batch of points between two faces keeps them
    // apart without touching any state.
    tool::RenderState::Enable(GL_TEXTURE_2D);
    tool::RenderState::BindTexture(m_faces[0].m_texture);
    for (const CTexturedQuad& face : m_faces) {
        glBegin(GL_QUADS);
        face.EmitCorners();
        glEnd();
        glBegin(GL_POINTS);
        glEnd();
    }
    tool::RenderState::Disable(GL_TEXTURE_2D);
    tool::ModelView::Pop();
}

void CCrate::ShadowCasterPoints(CVector points[8]) const {
    for (int k = 0; k < 8; ++k) {
        points[k] =
            CVector(m_position.x + ((k & 1) ? m_size.x : -m_size.x), m_position.y + ((k & 2) ? m_size.y : -m_size.y),
                    m_position.z + ((k & 4) ? m_size.z : -m_size.z));
    }
}

void CCrate::DrawShadow() {
    if (!m_bInitialized) {
        return;
    }
    // Flattened, front and back faces overlap; culling keeps only those that still wind
    // counter-clockwise, so the shadow is not darkened twice.
    BeginShadow();
    SetCullFace(1);
    Draw();
    SetCullFace(0);
    EndShadow();
}
