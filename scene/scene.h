#pragma once
// CScene: owns every element of the island, places and initializes them once in a fixed order,
// renders them every frame in that order, and carries out the Render, Sound and Music commands.
// The scene is itself the camera, the first entry of its element list.

#include <span>
#include <vector>

#include "platform/types.h"
#include "render/frame_clip.h"
#include "scene/camera.h"
#include "scene/crate.h"
#include "scene/ocean.h"
#include "scene/palm.h"
#include "scene/raft.h"
#include "scene/scene_element.h"
#include "scene/seagull.h"
#include "scene/sky_box.h"
#include "scene/sun_light.h"
#include "scene/terrain.h"

class COpenGL;
class CSoundscape;

class CScene : public CCamera {
public:
    CScene() = default;
    ~CScene() = default;

    // Sets up OpenGL state and every element; FALSE after a reported CAppException.
    BOOL Init(COpenGL* gl, CSoundscape* sound, HWND window, int width, int height);
    // Begins to decode the largest pictures Init will load (the sky's) and to build their
    // mipmap chains, on a thread of their own, while the program does other things before Init.
    static void PrepareTextures();
    // Renders and presents one frame; always TRUE.
    BOOL RenderFrame();
    BOOL Resize(int width, int height);
    void SetMouseLook(int on) { m_bMouseLook = on; }
    // Polygons as outlines or filled, from the next frame on (every element and its shadow).
    void SetWireframe(bool on);
    // Hides a shown element (every one of a group) or shows a hidden one, with its loop.
    void ToggleElement(SceneElement element);
    // The same by the element's index in SceneElement's order (the Render menu's); an index no
    // element has does nothing.
    void ToggleElement(int index);
    // The element's visible flag: a group's first member's, which the others always follow.
    int& Shown(SceneElement element);
    void EnableSound(int on);
    void EnableMusic(int on);
    // Every element and group the scene holds, declared once each, in the list's (the drawing)
    // order after the camera.
    static std::span<const ElementDecl> Elements();

    COpenGL* m_pGL = nullptr;
    CSunLight m_light;
    CSkyBox m_sky;
    CTerrain m_terrain;
    COcean m_ocean;
    CPalm m_palms[3];
    CCrate m_crates[3];
    CRaft m_raft;
    CSeagull m_seagulls[10];
    CSoundscape* m_pSoundscape = nullptr;
    std::vector<CSceneObject*> m_objects;  // the camera, then every declared element; not owning
    int m_bMusicOn = 0;                    // Music on was chosen last; the music starts only on command

private:
    // A window rectangle (x, y, width, height) that holds every visible shadow of this frame
    // (only that of the list's entry `only` when one is named); false when no such shadow can
    // reach the window.
    bool ShadowScissor(const tool::FrameView& frame, int box[4], int only = -1) const;
    // The lowest window row above which the sea, as just drawn, may leave a pixel uncovered:
    // every row below lies wholly on the sea. False when no such row is known.
    bool SeaCoversRowsBelow(const tool::FrameView& frame, int& row) const;
    // Tells the terrain, before it draws, whether the sea hides its land below the waterline
    // this frame, and where shadows still need it.
    void PrepareTerrain();
    // Keeps the projection and the viewport GL holds now: they change only with the window's size.
    void KeepProjection();
    // Plays the element's loop if it is shown with sound on, stops it otherwise.
    void RestartLoop(const ElementDecl& declared);

    // The camera's matrices and the viewport of this frame, kept here so that the frame never
    // reads them back: the view as the camera set it, the projection and viewport as they were
    // at Init or the last Resize.
    tool::FrameView m_frame;
};
