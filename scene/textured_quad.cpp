/*
 * Draws a four-cornered textured face, choosing its texture filter from how the face is seen, and
 * offers a scope object that swaps in cheaper GL state for opaque pictures. A quad first gets its
 * corners and texture; SetLinearWhenMagnified then records the filter and size on which the
 * drawing path's later choices depend. A cutout can narrow a magnified draw to a scissor box, or
 * skip it when that box is empty.
 */
#include "scene/textured_quad.h"

#include <GL/gl.h>

#include "render/render_state.h"
#include "render/texture_filter.h"

OpaqueWhitePicture::OpaqueWhitePicture() {
    GLfloat colour[4];
    tool::RenderState::ColourIn(colour);
    // GL_REPLACE ignores the current colour, so a tint or an alpha below 1 would be lost; in that
    // case no state is touched, here or in the destructor.
    white = colour[0] == 1 && colour[1] == 1 && colour[2] == 1 && colour[3] == 1;
    if (!white) return;
    GLenum function = 0;
    GLfloat reference = 0;
    tool::RenderState::AlphaFunctionIn(function, reference);
    const bool lit = tool::RenderState::Enabled(GL_LIGHTING);
    // Only an alpha test that every opaque fragment passes may be left out.
    const bool passedByAll = tool::RenderState::Enabled(GL_ALPHA_TEST) && function == GL_GREATER && reference < 1;
    unlit.emplace(GL_LIGHTING, lit);
    untested.emplace(GL_ALPHA_TEST, passedByAll);
    // Under white both modes agree: a texel of 0.6 modulated by 1 stays 0.6. The destructor sets
    // GL_MODULATE without having saved the mode, so that must be the one in force here.
    tool::RenderState::TextureMode(GL_REPLACE);
}

OpaqueWhitePicture::~OpaqueWhitePicture() {
    // Then the members turn the alpha test and the lighting back on.
    if (white) tool::RenderState::TextureMode(GL_MODULATE);
}

CTexturedQuad::~CTexturedQuad() {
    // Name 0 is never a texture; deleting it is harmless but needs no context.
    if (m_texture == 0) return;
    glDeleteTextures(1, &m_texture);
    // GL may reuse a deleted name for a new texture, so state remembered for the old one must go.
    tool::RenderState::ForgetTexture(m_texture);
}

// The corners must run round the edge, as GL_QUADS takes them in this order.
void CTexturedQuad::SetCorners(CTexCorner a, CTexCorner b, CTexCorner c, CTexCorner d) {
    m_corners[0] = a;
    m_corners[1] = b;
    m_corners[2] = c;
    m_corners[3] = d;
}

void CTexturedQuad::SetTexture(unsigned int name) { m_texture = name; }

// Call after SetTexture: the filter and level 0 size are read from the texture held now.
void CTexturedQuad::SetLinearWhenMagnified() {
    if (m_texture == 0) return;
    tool::RenderState::BindTexture(m_texture);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &m_levelWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &m_levelHeight);
    m_ownMinFilter = filter;
    tool::RenderState::MinFilterLeft(m_texture, filter);
}

void CTexturedQuad::SetCutout(std::shared_ptr<const tool::Cutout> cutout) { m_pCutout = std::move(cutout); }

void CTexturedQuad::DrawQuad() {
    const tool::ScopedEnable texturing(GL_TEXTURE_2D);
    DrawTexturedQuad();
}

void CTexturedQuad::DrawTexturedQuad() {
    tool::RenderState::BindTexture(m_texture);
    int box[4] = {0, 0, 0, 0};
    bool scissored = false;
    // Zero means no filter was recorded, and the texture's filter is left alone.
    if (m_ownMinFilter != 0) {
        CVector points[4];
        float texCoords[4][2];
        for (int k = 0; k < 4; ++k) {
            points[k] = m_corners[k].v;
            texCoords[k][0] = m_corners[k].s;
            texCoords[k][1] = m_corners[k].t;
        }
        tool::QuadView view;
        const bool viewed = tool::ViewQuad(points, texCoords, view, Wireframe());
        const bool magnified = viewed && tool::SeenMagnified(view, m_levelWidth, m_levelHeight);
        if (viewed && !magnified && m_splitByRows && m_pCutout == nullptr) {
            const int* viewport = view.viewport;
            const int row = tool::MagnifiedRowsBelow(view, m_levelWidth, m_levelHeight);
            if (row > viewport[1] && !tool::RenderState::Enabled(GL_SCISSOR_TEST)) {
                // With viewport 0, 0, 800, 600 and row 200, the boxes cover rows 0-199 and
                // 200-599, so none is drawn twice.
                const int below[4] = {viewport[0], viewport[1], viewport[2], row - viewport[1]};
                const int above[4] = {viewport[0], row, viewport[2], viewport[1] + viewport[3] - row};
                for (const int* rows : {below, above}) {
                    const tool::ScopedScissor scissor(rows);
                    tool::SetMinFilter(rows == below ? GL_LINEAR : m_ownMinFilter);
                    glBegin(GL_QUADS);
                    EmitCorners();
                    glEnd();
                }
                return;
            }
        }
        // The filter stays with the texture between draws, so both outcomes must set it.
        tool::SetMinFilter(magnified ? GL_LINEAR : m_ownMinFilter);
        if (magnified && m_pCutout != nullptr) scissored = tool::CutoutBox(view, *m_pCutout, box);
    }
    // Every pixel would fail the alpha test; what comes next still finds the last corner's
    // texture coordinates.
    if (scissored && (box[2] == 0 || box[3] == 0)) {
        LeaveAsDrawn();
        return;
    }
    const tool::ScopedScissor scissor(box, scissored);
    glBegin(GL_QUADS);
    EmitCorners();
    glEnd();
}

void CTexturedQuad::LeaveAsDrawn() const { tool::handed_on::Texture(m_texture, m_corners[3].s, m_corners[3].t); }

void CTexturedQuad::EmitCorners() const {
    for (const CTexCorner& corner : m_corners) {
        glTexCoord2f(corner.s, corner.t);
        glVertex3f(corner.v.x, corner.v.y, corner.v.z);
    }
}
