#include "scene/terrain.h"

#include <GL/gl.h>

#include "app/app_exception.h"
#include "render/texture_loader.h"

namespace {
constexpr int kHeightResource = 112;
constexpr int kGroundBitmap = 113;
}  // namespace

CTerrain::CTerrain() { SetSize(static_cast<float>(kSamples), 0.0f, static_cast<float>(kSamples)); }

void CTerrain::Compose() {
    std::unique_ptr<std::uint8_t[]> field;
    std::size_t size = 0;
    // A field shorter than 456 x 456 would be read past its end by the strip and the camera.
    if (tool::LoadResourceBytes(kHeightResource, "TERRAIN", field, size) == 0 || size < kFieldBytes)
        throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "CTerrain::Compose", 131);
    m_heightField = std::move(field);
    SetTexture(tool::LoadTexture(kGroundBitmap, nullptr, 1, 0));
}

int CTerrain::GetHeight(int column, int row) const {
    // The strip's far edge (index 456) takes the last drawn sample (448).
    if (column >= kSamples) column -= kDrawStep;
    if (row >= kSamples) row -= kDrawStep;
    if (m_heightField == nullptr || column < 0 || row < 0 || column >= kSamples || row >= kSamples) return 0;
    return m_heightField[static_cast<std::size_t>(row) * kSamples + column];
}

void CTerrain::Draw() {
    // Nothing to draw until Compose has run (it may never have, after an audio failure).
    if (m_heightField == nullptr) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBegin(GL_TRIANGLE_STRIP);
    const int originX = static_cast<int>(m_position.x);
    const int originZ = static_cast<int>(m_position.z);
    const auto vertex = [&](int column, int row) {
        glTexCoord2f(static_cast<float>(column) / kSamples, -static_cast<float>(row) / kSamples);
        glVertex3i(originX + column, GetHeight(column, row), originZ + row);
    };
    // Bands of 8 columns, travelling alternately forward and back along z so that consecutive
    // bands share their turning row and the strip never breaks.
    bool forward = true;
    for (int column = 0; column < kSamples; column += kDrawStep) {
        if (forward) {
            for (int row = 0; row <= kSamples; row += kDrawStep) {
                vertex(column + kDrawStep, row);
                vertex(column, row);
            }
        } else {
            for (int row = kSamples; row >= 0; row -= kDrawStep) {
                vertex(column, row);
                vertex(column + kDrawStep, row);
            }
        }
        forward = !forward;
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}
