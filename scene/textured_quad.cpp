#include "scene/textured_quad.h"

#include <GL/gl.h>

CTexturedQuad::~CTexturedQuad() {
    // Name 0 is never a texture; deleting it is harmless but needs no context.
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
}

void CTexturedQuad::SetCorners(CTexCorner a, CTexCorner b, CTexCorner c, CTexCorner d) {
    m_corners[0] = a;
    m_corners[1] = b;
    m_corners[2] = c;
    m_corners[3] = d;
}

void CTexturedQuad::SetTexture(unsigned int name) { m_texture = name; }

void CTexturedQuad::DrawQuad() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBegin(GL_QUADS);
    EmitCorners();
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void CTexturedQuad::EmitCorners() const {
    for (const CTexCorner& corner : m_corners) {
        glTexCoord2f(corner.s, corner.t);
        glVertex3f(corner.v.x, corner.v.y, corner.v.z);
    }
}
