// The raft: a plank deck on two beams, tilted by 6 degrees about the world x axis, with a
// brown mast and the waving flag. Its endless sound sits at the flag's untilted position, and
// it is the element that hands the camera's listener to the audio library each frame.

#include "scene/raft.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "audio/soundscape.h"
#include "platform/resource_ids.h"
#include "render/gl_state.h"
#include "render/opengl.h"
#include "render/render_state.h"
#include "render/texture_loader.h"
#include "render/view_volume.h"

namespace {

constexpr float kTilt = 6.0f;         // degrees about the world x axis, through the origin
constexpr float kFlagHeight = 19.0f;  // flag's centre above the deck, scene units
constexpr float kFlagBack = 7.7f;     // flag's centre towards -z from the deck centre
constexpr float kBeamOffset = 10.0f;  // beams either side of the centre along x
constexpr float kMastRadius = 0.25f;
constexpr float kMastHeight = 19.0f;
constexpr int kMastSides = 5;    // slices and stacks of the cylinder
constexpr float kMargin = 0.5f;  // the boxes around the shapes are this much wider
// The normal the mast's cylinder sends last (its seam, facing +y in the cylinder's own frame).
constexpr float kMastLastNormal[3] = {0, 1, 0};

}  // namespace

CRaft::~CRaft() {
    // Only memory: needs no rendering context, which is gone by now.
    if (m_pQuadric != nullptr) {
        gluDeleteQuadric(m_pQuadric);
    }
}

void CRaft::Initialize() {
    const float px = m_position.x;
    const float py = m_position.y;
    const float pz = m_position.z;
    const float sx = m_size.x;
    const float sz = m_size.z;

    m_deck.SetCorners(CTexCorner(0, 0, sz, 0, 1), CTexCorner(sx, 0, sz, 1, 1), CTexCorner(sx, 0, 0, 1, 0),
                      CTexCorner(0, 0, 0, 0, 0));
    m_deck.SetTexture(tool::LoadTexture(kPictureCrate, nullptr, 1, 0));  // the crates' planks
    // Two 2 x 2 x 20 boxes along z at the deck's height.
    for (CCrate& beam : m_beams) {
        beam.SetSize(1, 1, 10);
    }
    m_beams[0].SetPosition(px - kBeamOffset, py, pz);
    m_beams[1].SetPosition(px + kBeamOffset, py, pz);
    m_flag.SetPosition(px, py + kFlagHeight, pz - kFlagBack);
    m_beams[0].Initialize();
    m_beams[1].Initialize();
    m_flag.Initialize();
    if (m_pQuadric == nullptr) {
        m_pQuadric = gluNewQuadric();
    }
    // The raft can be drawn from here on, even if its sound below fails.
    m_bInitialized = 1;

    if (m_pSound == nullptr) {
        return;
    }
    m_pSound->SetRepeats(SoundSlot::Raft, kRepeatForever);
    m_pSound->SetVolume(SoundSlot::Raft, 0);
    m_pSound->SetMinDistance(SoundSlot::Raft, 5.0f);
    // The sound stays at the flag as placed, not as the tilt draws it.
    m_pSound->SetSourcePosition(SoundSlot::Raft, px, py + kFlagHeight, pz - kFlagBack);
    m_pSound->Play(SoundSlot::Raft, kPlaySecondary);
}

void CRaft::DrawMast() {
    if (m_pQuadric != nullptr) {
        gluCylinder(m_pQuadric, kMastRadius, kMastRadius, kMastHeight, kMastSides, kMastSides);
        tool::handed_on::NormalLeft(kMastLastNormal);
    }
}

void CRaft::LeaveMastNormal() const {
    if (m_pQuadric != nullptr) {
        tool::handed_on::SendNormal(kMastLastNormal);
    }
}

void CRaft::Draw() {
    if (!m_bInitialized) {
        return;
    }
    const float px = m_position.x;
    const float py = m_position.y;
    const float pz = m_position.z;

    tool::ModelView::Push();
    // Tilting before the raft's own translations also moves it: the deck's centre is drawn at
    // about (10, 24.4, 103.1), on the ground.
    Rotate(kTilt, 1, 0, 0);
    // Out of sight the flag waves on, and the raft leaves what a drawn one leaves.
    CVector corners[8];
    tool::BoxCorners(CVector(px - 12 - kMargin, py - 1 - kMargin, pz - 10 - kMargin),
                     CVector(px + 12 + kMargin, py + kMastHeight + kMargin, pz + 10 + kMargin), corners);
    if (tool::OutsideView(corners, 8)) {
        m_flag.Animate();
        // The deck's planks and last texture coordinates stay for the mast's shadow (which has
        // none of its own and passes the alpha test on them), the mast's normal for the gulls.
        m_deck.LeaveAsDrawn();
        LeaveMastNormal();
        tool::handed_on::WhiteTextured();
        tool::ModelView::Pop();
        return;
    }
    for (CCrate& beam : m_beams) {
        tool::ModelView::Push();
        beam.Draw();
        tool::ModelView::Pop();
    }
    m_flag.Animate();
    {
        // Lit, the white flag comes out white whatever the light (its ambient alone is full), so
        // its many vertices are sent unlit: the same colour for less work.
        const tool::ScopedDisable unlit(GL_LIGHTING);
        m_flag.Draw();
    }
    // The deck's corners start at its corner: 12 and 10 centre the 24 x 20 deck on the position.
    Translate(px - 12, py, pz - 10);
    m_deck.DrawQuad();

    // The mast stands on the deck at (px, py, pz - 3) and reaches up to the flag's top.
    tool::RenderState::Disable(GL_TEXTURE_2D);
    tool::RenderState::ColourBytes(40, 30, 0);
    tool::ModelView::Translate(12, kMastHeight, 7);
    tool::ModelView::Rotate(90, 1, 0, 0);
    DrawMast();
    tool::handed_on::WhiteTextured();
    tool::ModelView::Pop();
}

void CRaft::ShadowCasterPoints(CVector points[16]) const {
    const float px = m_position.x;
    const float py = m_position.y;
    const float pz = m_position.z;
    const float mastSide = kMastRadius + kMargin;
    // The flag's grid spans -4.5 .. -0.1 across and down, its wave 0 .. 1 out of its plane; its
    // quarter turn about y takes across to world -z and the wave to world x.
    const float flagX0 = px - 1 - kMargin;
    const float flagX1 = px + 1 + kMargin;
    const float flagY0 = py + kFlagHeight - 4.5f - kMargin;
    const float flagY1 = py + kFlagHeight + kMargin;
    const float flagZ0 = pz - kFlagBack - kMargin;
    const float flagZ1 = pz - kFlagBack + 4.5f + kMargin;
    const float tilt = kTilt * 3.1415927f / 180;
    const float c = std::cos(tilt);
    const float s = std::sin(tilt);
    for (int k = 0; k < 8; ++k) {
        const CVector mast(px + ((k & 1) ? mastSide : -mastSide), (k & 2) ? py + kMastHeight + kMargin : py - kMargin,
                           pz - 3 + ((k & 4) ? mastSide : -mastSide));
        const CVector flag((k & 1) ? flagX1 : flagX0, (k & 2) ? flagY1 : flagY0, (k & 4) ? flagZ1 : flagZ0);
        // The tilt about the world x axis, as Rotate(6, 1, 0, 0) applies it.
        points[k] = CVector(mast.x, mast.y * c - mast.z * s, mast.y * s + mast.z * c);
        points[8 + k] = CVector(flag.x, flag.y * c - flag.z * s, flag.y * s + flag.z * c);
    }
}

void CRaft::DrawShadow() {
    if (!m_bInitialized) {
        return;
    }
    const float px = m_position.x;
    const float py = m_position.y;
    const float pz = m_position.z;

    // Only the mast and the flag throw a shadow; the deck and beams lie on the ground.
    CVector casters[16];
    ShadowCasterPoints(casters);
    if (tool::OutsideView(casters, 16, m_shadowMatrix)) {
        // What the drawn shadow leaves: the pass's state, the mast's normal, the flag's picture.
        LeaveShadowAsDrawn();
        LeaveMastNormal();
        tool::RenderState::Enable(GL_TEXTURE_2D);
        tool::RenderState::BindTexture(m_flag.m_texture);
        return;
    }
    BeginShadow();
    tool::ModelView::Push();
    Rotate(kTilt, 1, 0, 0);
    tool::ModelView::Push();
    Translate(px - 12, py, pz - 10);
    tool::ModelView::Translate(12, kMastHeight, 7);
    SetCullFace(1);
    tool::ModelView::Rotate(90, 1, 0, 0);
    DrawMast();
    SetCullFace(0);
    tool::ModelView::Pop();
    m_flag.Draw();  // not advanced: the shadow shows the flag as just drawn
    tool::ModelView::Pop();
    EndShadow();
}

void CRaft::UpdateSound() {
    if (!m_bInitialized || m_pSound == nullptr) {
        return;
    }
    // No other element refreshes the library's listener: the cries are heard from here too.
    m_pSound->UpdateListener(SoundSlot::Raft);
}
