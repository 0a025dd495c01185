#include "app/main_win.h"

#include <GL/gl.h>
#include <malloc.h>

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "app/about_box.h"
#include "app/command_table.h"
#include "audio/tonalink/exception.h"
#include "platform/app_exception.h"
#include "platform/cursor.h"
#include "platform/display_mode.h"
#include "platform/gl_binding.h"
#include "platform/gl_preload.h"
#include "platform/glyphs.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/system_limits.h"
#include "platform/window_icon.h"

namespace {

constexpr const char* kTitle = "Palmcrest";
constexpr int kWidth = 800;  // client pixels, nominal
constexpr int kHeight = 600;
constexpr int kColourBits = 24;
constexpr DWORD kWindowedStyle = platform::WS_OVERLAPPEDWINDOW | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;
constexpr DWORD kFullScreenStyle = platform::WS_POPUP | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;

// Fixed line numbers of the throw sites, as the messages show them.
constexpr int kLineEnumDisplaySettings = 285;
constexpr int kLineChangeDisplayMode = 299;
constexpr int kLineRestoreDisplayMode = 323;

constexpr const char* kAudioHint =
    "Can't initialize DirectMusic objects.\n"
    "Ensure you have a sound device and a running sound server (PipeWire or PulseAudio); "
    "to run the viewer silent, start it with ALSOFT_DRIVERS=null.";

// The loading text: 3 units left of the view axis, 8 units away, in this blue.
constexpr float kLoadingX = -3.0f;
constexpr float kLoadingY = 0.0f;
constexpr float kLoadingZ = -8.0f;

void Report(CAppException* e) {
    e->ReportError(platform::MB_OK, 0);
    e->Delete();
}

// A start-up failure that is none of the program's own (a thread or memory the system
// refused): the box says what failed; the box's text also goes to standard error.
void ReportStartFailure(const std::string& what) { platform::MessageBox("The program could not start: " + what + "."); }

// OpenAL Soft crashes when it runs out of address space while it makes its context: the sound
// device is opened only when this much more can still be had. It is about what the device and
// the sounds take, with room to spare.
constexpr std::size_t kSoundDeviceRoom = std::size_t{384} << 20;

// The audio library reports a device it could not start as missing; when the system has just
// refused the process a thread or memory, that is what failed, and the sound device's advice
// would mislead.
void ReportAudioFailure(tonalink::CDMusicException& e) {
    platform::MessageBox(e.GetFormattedMessage());
    if (platform::ThreadsRefused()) {
        ReportStartFailure("the sound device's thread could not be started: the system refused a new thread");
    } else if (platform::AddressSpaceShort(kSoundDeviceRoom)) {
        ReportStartFailure("not enough memory for the sound device");
    } else {
        platform::MessageBox(kAudioHint);
    }
}

// The menu commands act on the window through this adapter.
class Commands final : public CommandTarget {
public:
    explicit Commands(CMainWin& window) : m_window(window) {}

    void ToggleElement(SceneElement element) override { m_window.m_scene.ToggleElement(element); }
    bool Shown(SceneElement element) override { return m_window.m_scene.Shown(element) != 0; }
    void ShowWindow(int command) override {
        // Maximized or Normal from full screen: first back to the windowed desktop.
        if (m_window.m_bFullScreen) m_window.OnFullScreen();
        m_window.ShowWindow(command);
    }
    void OnFullScreen() override { m_window.OnFullScreen(); }
    void OnHideMenu() override { m_window.OnHideMenu(); }
    void SetPolygonMode(bool wireframe) override { m_window.m_scene.SetWireframe(wireframe); }
    void EnableSound(int on) override { m_window.m_scene.EnableSound(on); }
    void EnableMusic(int on) override { m_window.m_scene.EnableMusic(on); }
    void ShowAboutBox() override {
        CAboutBox box(&m_window.m_gl);
        box.DoModal();
    }
    void CheckMenuItem(UINT id, bool checked) override { m_window.m_menu.CheckMenuItem(id, checked); }

private:
    CMainWin& m_window;
};

}  // namespace

CMainWin::CMainWin() = default;

CMainWin::~CMainWin() {
    if (m_bFullScreen) {
        // Closing: only the desktop's display mode is put back. A destructor must not throw.
        try {
            SetDeskTop();
        } catch (CAppException* e) {
            Report(e);
        }
    }
    m_gl.Release();
    // The members then go in reverse order: the soundscape, the scene (whose texture deletions
    // find no context any more), the menu; then the window itself.
}

BOOL CMainWin::Init() try {
    // The nominal size in the drawing's device pixels: a scaled desktop makes each of the
    // window's logical pixels several of them.
    int width = kWidth;
    int height = kHeight;
    try {
        // While the window is made, the OpenGL driver loads and the sounds decode, each on a
        // thread of its own; the sky's pictures follow once the window stands (earlier, their
        // threads would slow the toolkit down more than they save). The context, the soundscape
        // and the scene, made next, find them ready.
        platform::PreloadGlDriver();
        CSoundscape::PrepareSounds();
        CreateMainWindow(kTitle, kWidth, kHeight, 0);
        CScene::PrepareTextures();
        const UINT dpi = platform::GetDpiForWindow(GetSafeHwnd());
        width = static_cast<int>(static_cast<UINT>(kWidth) * dpi / platform::USER_DEFAULT_SCREEN_DPI);
        height = static_cast<int>(static_cast<UINT>(kHeight) * dpi / platform::USER_DEFAULT_SCREEN_DPI);
        // The driver's own screen is gone before the context counts the rasterizer's threads.
        platform::AwaitGlDriver();
        m_gl.InitializeOpenGL(GetSafeHwnd(), width, height, kColourBits);
        if (platform::AddressSpaceShort(kSoundDeviceRoom)) throw std::bad_alloc();
        m_soundscape.Initialize(GetSafeHwnd());
        ShowLoadingScreen();
    } catch (CAppException* e) {
        Report(e);
        return 0;
    } catch (tonalink::CDMusicException& e) {
        ReportAudioFailure(e);
        return 0;
    }
    // The context and the scene start at the nominal size. The real client area, which the menu
    // bar has made smaller, may have been reported before the context existed (without a window
    // manager it always is), so it is applied once both are up.
    const BOOL ready = m_scene.Init(&m_gl, &m_soundscape, GetSafeHwnd(), width, height);
    if (ready) {
        // The textures, sounds and lists are made: the assets they came from are not read again
        // until the sound device is opened again or a dialog shows its pictures, and what the
        // loading freed goes back to the system.
        platform::ReleaseResourcePages();
        malloc_trim(0);
        platform::RECT client{};
        if (GetClientRect(&client)) OnSize(platform::SIZE_RESTORED, client.right, client.bottom);
    }
    return ready;
} catch (const std::bad_alloc&) {
    ReportStartFailure("not enough memory");
    return 0;
} catch (const std::exception& e) {
    ReportStartFailure(e.what());
    return 0;
} catch (...) {
    ReportStartFailure("an unexpected error");
    return 0;
}

void CMainWin::CreateMainWindow(const std::string& title, int width, int height, DWORD style) {
    platform::RegisterWindowClass(kClassName);
    platform::WriteProfileString("mcInit", "mcClsName", kClassName);
    if (style == 0) style = kWindowedStyle;
    platform::RECT rect{0, 0, width, height};
    platform::AdjustWindowRect(&rect, style, 0);
    Create(kClassName, title, style, platform::RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
    platform::SetWindowIcons(GetSafeHwnd());
    m_menu.LoadMenu(MainMenu());
    SetMenu(&m_menu);
    CenterWindow();
    ShowWindow(platform::SW_SHOWNORMAL);
    UpdateWindow();
    SetFocus();
}

BOOL CMainWin::PreCreateWindow(platform::CreateStruct& cs) {
    FrameWindow::PreCreateWindow(cs);
    cs.exStyle &= ~platform::WS_EX_CLIENTEDGE;
    cs.exStyle |= platform::WS_EX_TOPMOST;
    return 1;
}

void CMainWin::SetFullScreen() {
    m_placement.length = sizeof(platform::WindowPlacement);
    GetWindowPlacement(&m_placement);

    // The mode of the output under the window first: a refused switch leaves the window as it was.
    platform::DisplayMode mode{};
    if (!platform::GetCurrentDisplayMode(&mode, GetSafeHwnd())) {
        throw new CAppException(ERR_ENUM_DISPLAY_SETTINGS, "CMainWin::SetFullScreen", kLineEnumDisplaySettings);
    }
    // Only the size is asked for: depth and refresh rate stay as the display chooses. A scaled
    // desktop keeps its mode: 800 x 600 of its pixels would be a mode few outputs have, and 800 x
    // 600 of the output's own cannot hold the menu bar at the desktop's scale; the window covers
    // the output as it is, which shows the whole picture.
    const bool scaled = platform::GetDpiForWindow(GetSafeHwnd()) != platform::USER_DEFAULT_SCREEN_DPI;
    // Where that output lies, read before the switch: the window's centre may be on no output
    // once this one has shrunk.
    std::optional<platform::RECT> origin;
    if (platform::RECT output{}; platform::GetDisplayModeArea(GetSafeHwnd(), &output)) origin = output;
    mode.width = kWidth;
    mode.height = kHeight;
    mode.fields = platform::DM_PELSWIDTH | platform::DM_PELSHEIGHT;
    // A maximized window is given its normal size on the desktop's mode first: a window manager
    // would fit a maximized window to the small mode, and remember that size after the switch.
    // SetDeskTop maximizes it again; so does a refused switch.
    if (m_placement.showCmd == platform::SW_SHOWMAXIMIZED) ShowWindow(platform::SW_SHOWNORMAL);
    if (!scaled && !platform::ChangeDisplayMode(mode, GetSafeHwnd())) {
        if (m_placement.showCmd == platform::SW_SHOWMAXIMIZED) ShowWindow(platform::SW_SHOWMAXIMIZED);
        throw new CAppException(ERR_DISPLAY_MODE, "CMainWin::SetFullScreen", kLineChangeDisplayMode);
    }

    // The switched output, at its new size: the window goes full screen there and nowhere else.
    // A window manager covers the output that holds most of the window, which after the switch
    // may be the neighbour; at the switched output's corner the window lies on it alone.
    platform::RECT area{0, 0, kWidth, kHeight};
    if (origin) {
        area = *origin;
        if (!scaled) area = platform::RECT{origin->left, origin->top, origin->left + kWidth, origin->top + kHeight};
    }
    SetStyle(kFullScreenStyle);
    if (IsFullScreenState() == 0 && platform::CountLitOutputs() > 1)
        SetWindowPos(platform::ZOrder::Top, area.left, area.top, 0, 0, platform::SWP_NOSIZE);
    if (SetFullScreenState(1)) {
        // The window manager covers the output with the window; the windowed place is put back
        // by SetDeskTop.
        SetWindowPos(platform::ZOrder::Top, 0, 0, 0, 0,
                     platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_SHOWWINDOW);
    } else {
        SetWindowPos(platform::ZOrder::Top, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     platform::SWP_SHOWWINDOW | platform::SWP_FRAMECHANGED);
    }
    if (m_nCursorCount < 0) m_nCursorCount = platform::ShowCursor(1);
}

void CMainWin::SetDeskTop() {
    // The desktop's mode first: a window manager given the window back on the small mode fits
    // it into that (moved, shrunk) before the output grows again.
    const bool restored = platform::RestoreDesktopDisplayMode();
    if (!m_bClosing) {
        SetFullScreenState(0);
        SetStyle(kWindowedStyle);
        SetWindowPlacement(&m_placement);
    }
    if (!restored) throw new CAppException(ERR_DISPLAY_MODE, "CMainWin::SetDeskTop", kLineRestoreDisplayMode);
    if (m_nCursorCount < 0) m_nCursorCount = platform::ShowCursor(1);
}

void CMainWin::ShowLoadingScreen() {
    if (!platform::UseFontOutlines(platform::OutlineFontRequest{}, 0, kFontGlyphCount, kFontListBase)) {
        platform::MessageBox("wglUseFontOutlines failed!");
    }
    // The picture is the nominal one scaled to the canvas's width: the text stands where it stands
    // in an 800 x 600 window, also when the screen (a scaled desktop) leaves the window narrower.
    UpdateWindow();  // the menu bar, painted now, shows during the loading
    int width = 0;
    int height = 0;
    if (platform::GetSurfaceSize(GetSafeHwnd(), &width, &height)) glViewport(0, 0, width, width * kHeight / kWidth);
    glLoadIdentity();
    glTranslatef(kLoadingX, kLoadingY, kLoadingZ);
    glColor3ub(12, 0, 234);
    m_gl.Print("Loading data...");
    glColor3ub(255, 255, 255);
    m_gl.SwapBuffers();
}

void CMainWin::OnFullScreen() {
    try {
        if (m_bFullScreen) {
            // Windowed again even when the desktop mode cannot be put back.
            m_bFullScreen = 0;
            m_menu.CheckMenuItem(ID_SCREEN_FULLSCREEN, false);
            SetDeskTop();
        } else {
            // A refused switch changes nothing: the next toggle tries again.
            SetFullScreen();
            m_bFullScreen = 1;
            m_menu.CheckMenuItem(ID_SCREEN_FULLSCREEN, true);
        }
    } catch (CAppException* e) {
        Report(e);
    }
}

void CMainWin::OnHideMenu() {
    m_bMenuShown = !m_bMenuShown;
    SetMenu(m_bMenuShown ? &m_menu : nullptr);
}

void CMainWin::OnSize(UINT type, int cx, int cy) {
    m_gl.Resize(cx, cy);
    m_scene.Resize(cx, cy);
    // The marks follow the window however it changed (the window manager's buttons and keys
    // too); in full screen they keep the windowed state to come back to.
    if (!m_bFullScreen && type != platform::SIZE_MINIMIZED) {
        m_menu.CheckMenuItem(ID_SCREEN_MAXIMIZED, type == platform::SIZE_MAXIMIZED);
        m_menu.CheckMenuItem(ID_SCREEN_NORMAL, type != platform::SIZE_MAXIMIZED);
    }
}

void CMainWin::OnClose() {
    m_bClosing = 1;
    FrameWindow::OnClose();  // destroys the window and this object
}

void CMainWin::OnLButtonDown(UINT /*flags*/, platform::POINT /*point*/) {
    m_scene.SetMouseLook(1);
    m_nCursorCount = platform::ShowCursor(0);
}

void CMainWin::OnLButtonUp(UINT /*flags*/, platform::POINT /*point*/) {
    m_scene.SetMouseLook(0);
    if (m_nCursorCount < 0) m_nCursorCount = platform::ShowCursor(1);
}

BOOL CMainWin::OnQueryEndSession() {
    SendClose();  // the window and this object are gone after this line
    return 1;
}

void CMainWin::OnActivateApp(BOOL active, DWORD /*thread*/) {
    if (active || m_bClosing || !m_bFullScreen) return;
    try {
        SetDeskTop();
        m_bFullScreen = 0;
        m_menu.CheckMenuItem(ID_SCREEN_FULLSCREEN, false);
    } catch (CAppException* e) {
        Report(e);
    }
}

void CMainWin::OnFullScreenStateEnded() {
    // The window manager took the window out of full screen: the mode and the mark follow.
    if (m_bFullScreen && !m_bClosing) OnFullScreen();
}

BOOL CMainWin::OnCommand(UINT id) {
    Commands commands(*this);
    return ExecuteCommand(id, commands) ? 1 : 0;
}

BOOL CMainWin::PreTranslateMessage(const platform::KeyEvent& key) {
    if (key.message == platform::KeyMessage::KeyDown) {
        if (key.virtualKey == platform::VK_ESCAPE) {
            SendClose();  // this object is gone after this line
            return 1;
        }
        if (key.virtualKey == platform::VK_F1) OnHideMenu();
        return 0;
    }
    if (key.virtualKey == platform::VK_RETURN) OnFullScreen();
    // Any key with Alt ends mouse-look and shows the cursor again.
    OnLButtonUp(0, platform::POINT{0, 0});
    return 0;
}
