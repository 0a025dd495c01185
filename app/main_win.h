#pragma once
// CMainWin: the program's only window and the owner of everything that lives while the program
// runs: the OpenGL context, the scene and the soundscape. It brings them up in a fixed order,
// switches between windowed, maximized and exclusive full-screen display, turns menu commands
// and keys into calls on the scene, and tears everything down in a fixed order.

#include <string>

#include "audio/soundscape.h"
#include "platform/types.h"
#include "platform/window.h"
#include "render/opengl.h"
#include "scene/scene.h"

class CMainWin : public platform::FrameWindow {
public:
    // The window class, stored in the profile for the next start to find this copy by.
    static constexpr const char* kClassName = "Palmcrest";

    CMainWin();
    ~CMainWin() override;

    // Creates the window and every subsystem; FALSE after a reported failure.
    BOOL Init();
    // Registers the class, stores its name in the profile, creates, shows and focuses the window
    // with its menu. Style 0 selects the windowed style.
    void CreateMainWindow(const std::string& title, int width, int height, DWORD style);
    // Enter and leave exclusive 800 x 600 full screen; both throw CAppException.
    void SetFullScreen();
    void SetDeskTop();
    // Builds the outline-font lists and shows "Loading data..." once.
    void ShowLoadingScreen();

    void OnFullScreen();
    void OnHideMenu();

    BOOL PreCreateWindow(platform::CreateStruct& cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    void OnLButtonDown(UINT flags, platform::POINT point) override;
    void OnLButtonUp(UINT flags, platform::POINT point) override;
    BOOL OnQueryEndSession() override;
    void OnActivateApp(BOOL active, DWORD thread) override;
    void OnFullScreenStateEnded() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(const platform::KeyEvent& key) override;

    platform::Menu m_menu;
    platform::WindowPlacement m_placement;
    int m_bFullScreen = 0;
    int m_bMenuShown = 1;
    int m_bClosing = 0;
    int m_nCursorCount = 0;  // the display count ShowCursor last returned
    COpenGL m_gl;
    CScene m_scene;
    CSoundscape m_soundscape;
    // The Render items' marks, which the scene's own visible flags hold: one state, under the
    // window's names for it. They follow the scene, which must be built before them. Nothing
    // reads them: a command sets its item's mark from the scene (ExecuteCommand), so an element
    // added later needs no name here.
    int& m_bShowSky = m_scene.Shown(SceneElement::Sky);
    int& m_bShowTerrain = m_scene.Shown(SceneElement::Terrain);
    int& m_bShowOcean = m_scene.Shown(SceneElement::Ocean);
    int& m_bShowPalms = m_scene.Shown(SceneElement::Palms);
    int& m_bShowCrates = m_scene.Shown(SceneElement::Crates);
    int& m_bShowRaft = m_scene.Shown(SceneElement::Raft);
    int& m_bShowSeagulls = m_scene.Shown(SceneElement::Seagulls);
};
