#include "scene/terrain.h"

#include <GL/gl.h>

#include "platform/app_exception.h"
#include "platform/resource_ids.h"
#include "render/gl_state.h"
#include "render/texture_loader.h"

CTerrain::CTerrain() { SetSize(static_cast<float>(kSamples), 0.0f, static_cast<float>(kSamples)); }

CTerrain::~CTerrain() {
    // Like the texture's name: harmless once the context is gone.
    if (m_stripList != 0) glDeleteLists(m_stripList, 1);
}

void CTerrain::Compose() {
    std::unique_ptr<std::uint8_t[]> field;
    std::size_t size = 0;
    // A field shorter than 456 x 456 would be read past its end by the strip and the camera.
    if (tool::LoadResourceBytes(kTerrainHeights, "TERRAIN", field, size) == 0 || size < kFieldBytes)
        throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "CTerrain::Compose", 131);
    m_heightField = std::move(field);
    SetTexture(tool::LoadTexture(kPictureGround, nullptr, 1, 0));
    // The strip never changes: its calls are recorded once and replayed every frame.
    if (m_stripList == 0) m_stripList = glGenLists(1);
    if (m_stripList != 0) {
        glNewList(m_stripList, GL_COMPILE);
        IssueStrip();
        glEndList();
    }
}

int CTerrain::GetHeight(int column, int row) const {
    // The strip's far edge (index 456) takes the last drawn sample (448).
    if (column >= kSamples) column -= kDrawStep;
    if (row >= kSamples) row -= kDrawStep;
    if (m_heightField == nullptr || column < 0 || row < 0 || column >= kSamples || row >= kSamples) return 0;
    return m_heightField[static_cast<std::size_t>(row) * kSamples + column];
}

CTerrain::StripSample CTerrain::StripVertex(int n) {
    // Bands of 8 columns, travelling alternately forward and back along z so that consecutive
    // bands share their turning row and the strip never breaks. Within a row of a forward band
    // the vertex at the band's far column comes first; a backward band starts at its near one.
    const int band = n / (2 * kBandRows);
    const int step = n % (2 * kBandRows) / 2;
    const bool second = n % 2 == 1;
    const bool forward = band % 2 == 0;
    const int column = band * kDrawStep + ((forward != second) ? kDrawStep : 0);
    const int row = forward ? step * kDrawStep : kSamples - step * kDrawStep;
    return {column, row};
}

void CTerrain::IssueStrip() const {
    glBegin(GL_TRIANGLE_STRIP);
    const int originX = static_cast<int>(m_position.x);
    const int originZ = static_cast<int>(m_position.z);
    for (int n = 0; n < kStripVertices; ++n) {
        const StripSample sample = StripVertex(n);
        glTexCoord2f(static_cast<float>(sample.column) / kSamples, -static_cast<float>(sample.row) / kSamples);
        glVertex3i(originX + sample.column, GetHeight(sample.column, sample.row), originZ + sample.row);
    }
    glEnd();
}

void CTerrain::Draw() {
    // Nothing to draw until Compose has run (it may never have, after an audio failure).
    if (m_heightField == nullptr) return;
    const tool::ScopedEnable texturing(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Lit, the white ground colour comes out white whatever the light (its ambient alone is
    // full), so the strip's many vertices are sent unlit: the same colour for less work.
    const COpaqueWhitePicture white;  // the ground is a bitmap
    if (m_stripList != 0) {
        glCallList(m_stripList);
    } else {
        IssueStrip();
    }
}
