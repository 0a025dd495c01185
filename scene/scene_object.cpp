/*
 * Stores an element's placement and flattens its geometry into a planar shadow. SetShadowPlane
 * prepares the matrix that BeginShadow applies, and EndShadow must follow each BeginShadow to
 * balance the matrix and attribute stacks.
 */
#include "scene/scene_object.h"

#include <GL/gl.h>

#include "render/opengl.h"

namespace {
constexpr float kShadowAlphaReference = 0.2f;  // cuts a textured caster's shadow to its shape
constexpr float kSceneAlphaReference = 0.5f;   // the scene-wide value, restored after a shadow
constexpr float kShadowOpacity = 0.3f;
}  // namespace

void CSceneObject::SetPosition(float x, float y, float z) { m_position = CVector(x, y, z); }

void CSceneObject::SetSize(float x, float y, float z) { m_size = CVector(x, y, z); }

void CSceneObject::Translate(float x, float y, float z) { glTranslatef(x, y, z); }

void CSceneObject::Rotate(float angle, float x, float y, float z) {
    m_angle = angle;
    glRotatef(angle, x, y, z);
}

// The light's position is read at the call, so moving the light later leaves the matrix as it was.
void CSceneObject::SetShadowPlane(const CSceneObject& light, const CVector points[3]) {
    const float plane[9] = {points[0].x, points[0].y, points[0].z, points[1].x, points[1].y,
                            points[1].z, points[2].x, points[2].y, points[2].z};
    ShadowMatrix(plane, light.m_position.x, light.m_position.y, light.m_position.z, m_shadowMatrix);
}

void CSceneObject::BeginShadow() {
    glPushMatrix();
    // Saves the lighting switch only; blending, alpha test and colour lie outside this group, so
    // EndShadow resets them by hand.
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glMultMatrixf(m_shadowMatrix);
    // At 0.3 opacity, shadow fragments would fail the scene's 0.5 reference.
    SetAlphaTest(1, kShadowAlphaReference);
    glColor4f(0.0f, 0.0f, 0.0f, kShadowOpacity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CSceneObject::EndShadow() {
    SetAlphaTest(1, kSceneAlphaReference);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glPopAttrib();
    glPopMatrix();
}

void CSceneObject::LeaveShadowAsDrawn() {
    BeginShadow();
    EndShadow();
}

void CSceneObject::SetSound(CSoundscape* sound) { m_pSound = sound; }
