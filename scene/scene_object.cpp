/*
 * Holds an element's placement and brackets its planar shadow: SetShadowPlane fills the matrix
 * that BeginShadow later applies, and EndShadow undoes the pushes and returns to the scene's pass.
 */
#include "scene/scene_object.h"

#include <GL/gl.h>

#include "render/gl_state.h"
#include "render/render_state.h"

void CSceneObject::SetPosition(float x, float y, float z) { m_position = CVector(x, y, z); }

void CSceneObject::SetSize(float x, float y, float z) { m_size = CVector(x, y, z); }

void CSceneObject::Translate(float x, float y, float z) { tool::ModelView::Translate(x, y, z); }

void CSceneObject::Rotate(float angle, float x, float y, float z) {
    m_angle = angle;
    tool::ModelView::Rotate(angle, x, y, z);
}

// The light's position is read now, so moving the light or changing the plane needs another call;
// m_shadowMatrix has no initial value before the first.
void CSceneObject::SetShadowPlane(const CSceneObject& light, const CVector points[3]) {
    const float plane[9] = {points[0].x, points[0].y, points[0].z, points[1].x, points[1].y,
                            points[1].z, points[2].x, points[2].y, points[2].z};
    ShadowMatrix(plane, light.m_position.x, light.m_position.y, light.m_position.z, m_shadowMatrix);
}

void CSceneObject::BeginShadow() {
    tool::ModelView::Push();
    tool::RenderState::PushLighting();
    tool::RenderState::Set(tool::kShadowPass);
    // Multiplied in before the caller's own Translate and Rotate, so vertices are placed first and
    // flattened onto the plane last.
    tool::ModelView::Multiply(m_shadowMatrix);
}

void CSceneObject::EndShadow() {
    // The lighting comes back with the attribute stack; the rest as the scene's pass has it.
    tool::RenderState::PopLighting();
    tool::RenderState::Set(tool::kScenePass);
    tool::ModelView::Pop();
}

void CSceneObject::LeaveShadowAsDrawn() {
    BeginShadow();
    EndShadow();
}

void CSceneObject::SetSound(CSoundscape* sound) { m_pSound = sound; }
