#pragma once
// CSceneObject: the base of every element of the scene, with its five operations in slot
// order, its placement, its planar shadow, its three flags and whether it is ready.

#include "render/vector.h"

class CSoundscape;

class CSceneObject {
public:
    CSceneObject() = default;
    CSceneObject(const CSceneObject&) = delete;
    CSceneObject& operator=(const CSceneObject&) = delete;

    // The five operations, in slot order. Every concrete element defines all five; the ones it
    // has no use for do nothing.
    virtual void Initialize() = 0;   // once: textures, geometry, first sounds
    virtual void Draw() = 0;         // each frame, unless animated
    virtual void DrawShadow() = 0;   // each frame after Draw, between BeginShadow and EndShadow
    virtual void Animate() = 0;      // each frame instead of Draw and DrawShadow, when animated
    virtual void UpdateSound() = 0;  // each frame while the sound flag is set

    void SetPosition(float x, float y, float z);
    void SetSize(float x, float y, float z);
    void Translate(float x, float y, float z);            // glTranslatef; nothing stored
    void Rotate(float angle, float x, float y, float z);  // stores the angle, then glRotatef
    // The shadow falls on the plane through the three points, lit from the light's position.
    void SetShadowPlane(const CSceneObject& light, const CVector points[3]);
    void BeginShadow();
    void EndShadow();
    // What a shadow pass leaves (its blending function, the scene's alpha test, white), for a
    // shadow out of sight.
    void LeaveShadowAsDrawn();
    void SetSound(CSoundscape* sound);
    // Whether every element and pass draws its polygons as outlines (wireframe) rather than
    // filled: one mode for the whole scene, which the scene sets together with GL's polygon mode.
    static bool Wireframe() { return s_wireframe; }

    float m_shadowMatrix[16];
    CSoundscape* m_pSound = nullptr;
    CVector m_position;
    float m_angle = 0.0f;  // degrees
    CVector m_size;
    int m_bAnimated = 0;
    int m_bVisible = 1;
    int m_bSoundOn = 1;
    // Set by Initialize once the element has what it draws (textures, geometry); until then it
    // neither draws nor sounds, as an audio failure during the scene's start-up can leave it.
    // The camera, the light and the terrain (which tells by its height field) never read it.
    int m_bInitialized = 0;

protected:
    // Elements are members of the scene or of other elements, never deleted through this type.
    ~CSceneObject() = default;

    static inline bool s_wireframe = false;  // set by CScene only (SetWireframe, Init)
};

// One corner of a textured quad: position, then texture coordinates.
struct CTexCorner {
    CVector v;
    float s = 0.0f;
    float t = 0.0f;

    CTexCorner() = default;
    CTexCorner(float x, float y, float z, float ps, float pt) : v(x, y, z), s(ps), t(pt) {}
};
