#include "scene/sky_box.h"

#include <GL/gl.h>

#include "audio/soundscape.h"
#include "platform/resource_ids.h"
#include "render/gl_state.h"
#include "render/texture_loader.h"

namespace {
constexpr long kFullVolume = 0;  // hundredths of a decibel
// The faces' bitmaps in drawing order: the top, then the sides.
constexpr int kFaceBitmaps[5] = {kPictureSkyTop, kPictureSkyMinusZ, kPictureSkyPlusZ, kPictureSkyMinusX,
                                 kPictureSkyPlusX};
}  // namespace

void CSkyBox::PrepareTextures() {
    for (const int bitmap : kFaceBitmaps) tool::PrepareTexture(bitmap, nullptr, 1);
}

void CSkyBox::Initialize() {
    const CVector lo(m_position.x - m_size.x / 2, m_position.y - m_size.y / 2, m_position.z - m_size.z / 2);
    const CVector hi(lo.x + m_size.x, lo.y + m_size.y, lo.z + m_size.z);

    // Faces in drawing order, each with its bitmap; on the sides t runs from 0 at the bottom edge
    // to 1 at the top so that the bottom-up bitmaps stand upright.
    struct Face {
        int bitmap;
        CTexCorner corners[4];
    };
    const Face faces[5] = {
        {kFaceBitmaps[0],
         {{hi.x, hi.y, lo.z, 0, 1}, {hi.x, hi.y, hi.z, 0, 0}, {lo.x, hi.y, hi.z, 1, 0}, {lo.x, hi.y, lo.z, 1, 1}}},
        {kFaceBitmaps[1],
         {{hi.x, lo.y, lo.z, 1, 0}, {hi.x, hi.y, lo.z, 1, 1}, {lo.x, hi.y, lo.z, 0, 1}, {lo.x, lo.y, lo.z, 0, 0}}},
        {kFaceBitmaps[2],
         {{lo.x, lo.y, hi.z, 1, 0}, {lo.x, hi.y, hi.z, 1, 1}, {hi.x, hi.y, hi.z, 0, 1}, {hi.x, lo.y, hi.z, 0, 0}}},
        {kFaceBitmaps[3],
         {{lo.x, hi.y, lo.z, 1, 1}, {lo.x, hi.y, hi.z, 0, 1}, {lo.x, lo.y, hi.z, 0, 0}, {lo.x, lo.y, lo.z, 1, 0}}},
        {kFaceBitmaps[4],
         {{hi.x, lo.y, lo.z, 0, 0}, {hi.x, lo.y, hi.z, 1, 0}, {hi.x, hi.y, hi.z, 1, 1}, {hi.x, hi.y, lo.z, 0, 1}}},
    };
    for (int i = 0; i < 5; ++i) {
        const Face& face = faces[i];
        m_faces[i].SetCorners(face.corners[0], face.corners[1], face.corners[2], face.corners[3]);
        m_faces[i].SetTexture(tool::LoadTexture(face.bitmap, nullptr, 1, 1));
        // Seen from inside the box the faces are magnified almost everywhere.
        m_faces[i].SetLinearWhenMagnified();
    }

    // The sky can be drawn from here on, even if its sound below fails.
    m_bInitialized = 1;

    // The scene's ambient loop.
    if (m_pSound == nullptr) return;
    m_pSound->SetRepeats(SoundSlot::Sky, kRepeatForever);
    m_pSound->SetVolume(SoundSlot::Sky, kFullVolume);
    m_pSound->Play(SoundSlot::Sky, kPlaySecondary);
}

void CSkyBox::Draw() {
    if (!m_bInitialized) return;
    // The faces are bitmaps, without alpha. Without the alpha test the rasterizer also compares
    // depths first and skips the fragments that what is drawn already covers.
    const OpaqueWhitePicture white;
    // Each face binds its own bitmap; texturing stays on from the first to the last.
    const tool::ScopedEnable texturing(GL_TEXTURE_2D);
    for (CTexturedQuad& face : m_faces) face.DrawTexturedQuad();
}
