#pragma once
// The frame window and its menu bar, window styles and placement, and finding and raising
// another program's window by its class name.
//
// Command ids are the program's own (40001 and up). The toolkit refuses ids of 0x7fff and
// above, so this layer maps them to ids above its own reserved range and back; callers never
// see the toolkit's ids.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/types.h"
#include "platform/window_styles.h"

namespace platform {

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_RESTORE = 9;

// The pixels of a window: the toolkit sizes and places windows in logical pixels, and on a
// scaled desktop (GDK_SCALE) each is a square of device pixels. The size handler, the client
// rectangle, the OpenGL viewport and the pointer (input.h) use device pixels.
constexpr UINT USER_DEFAULT_SCREEN_DPI = 96;  // a logical pixel
// USER_DEFAULT_SCREEN_DPI times the window's scale (device pixels per logical pixel); the
// default for a null window.
UINT GetDpiForWindow(HWND window);

// Size types of OnSize.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// SetWindowPos flags and insert-after values.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
enum class ZOrder { Top, TopMost, NoTopMost };

// Virtual-key codes of the keys the window reacts to (arrows are in input.h).
constexpr int VK_RETURN = 0x0D;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;

// A saved window position: 44 bytes in the classic layout, of which this layer uses the show
// command and the normal (restored) rectangle, in screen pixels of the client area.
struct WindowPlacement {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT minPosition;
    POINT maxPosition;
    RECT normalPosition;
};

// A key as the window's pre-translation sees it. SysKeyDown is a key pressed while Alt is held,
// Alt itself, or F10.
enum class KeyMessage { KeyDown, SysKeyDown };
struct KeyEvent {
    KeyMessage message = KeyMessage::KeyDown;
    int virtualKey = 0;
};

// The window's creation parameters, as the pre-create hook may change them.
struct CreateStruct {
    DWORD style = 0;
    DWORD exStyle = 0;
};

// One item of a pop-up menu; '&' marks the mnemonic letter. A check item can show a mark; a
// plain item never does (its mark may still be set and read, but is not drawn).
enum class MenuItemKind { Check, Plain };
struct MenuItemDesc {
    std::string_view text;
    UINT id = 0;
    bool checked = false;
    MenuItemKind kind = MenuItemKind::Check;
};
struct MenuPopupDesc {
    std::string_view text;
    std::span<const MenuItemDesc> items;
};

// Registers a window class name; the next frame created with it carries it as its X11 class
// (the res_class of WM_CLASS), which is what FindWindowByClass looks for.
BOOL RegisterWindowClass(std::string_view className);

// Outer window rectangle for a client rectangle. The window manager draws its frame outside
// our X11 window, so without a menu the rectangle is the client area itself; with one, the
// height of the menu bar last attached is added (0 before any).
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

class FrameWindow;

// A menu bar built from a table. Owned by this object until attached to a window, and again
// after it is detached.
class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    BOOL LoadMenu(std::span<const MenuPopupDesc> popups);
    // Sets (true) or removes (false) the item's check mark. FALSE when the id is unknown.
    BOOL CheckMenuItem(UINT id, bool checked);
    [[nodiscard]] bool IsChecked(UINT id) const;
    [[nodiscard]] bool IsLoaded() const;

    struct Impl;

private:
    friend class FrameWindow;
    friend class Frame;
    std::unique_ptr<Impl> m_impl;
};

// A top-level window with a menu bar and an OpenGL-capable client area. The program's main
// window derives from it and overrides the handlers it needs. The object is heap-allocated and
// deletes itself when its window is destroyed (DestroyWindow); the native window is closed by
// the destructor.
class FrameWindow {
public:
    FrameWindow();
    virtual ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Creates the window at rect (outer pixels) with the class, title and style.
    BOOL Create(std::string_view className, std::string_view title, DWORD style, const RECT& rect);
    HWND GetSafeHwnd() const;

    // Attaches the menu (null detaches the present one).
    BOOL SetMenu(Menu* menu);
    void CenterWindow();
    BOOL ShowWindow(int command);
    // Waits until the window is on the screen, so that what is drawn next is seen.
    void UpdateWindow();
    void SetFocus();
    DWORD GetStyle() const;
    // Replaces the style (undecorated for WS_POPUP, decorated and resizable otherwise). Where a
    // window manager offers full screen, the frame is left to it (see SetFullScreenState).
    void SetStyle(DWORD style);
    // Asks the window manager to show the window full screen on the output it is on
    // (_NET_WM_STATE_FULLSCREEN), or to end that: the window manager then gives back the window
    // framed, where and as large as it was. FALSE without a window manager that offers it: the
    // caller places the window itself.
    BOOL SetFullScreenState(BOOL on);
    // The window manager shows the window full screen now.
    BOOL IsFullScreenState() const;
    // Position and size of the window (outer pixels of the toolkit, logical on a scaled desktop).
    BOOL SetWindowPos(ZOrder order, int x, int y, int cx, int cy, UINT flags);
    BOOL GetWindowPlacement(WindowPlacement* placement) const;
    BOOL SetWindowPlacement(const WindowPlacement* placement);
    BOOL IsWindow() const;
    // The client area as the size handler reports it (device pixels), origin at its top-left
    // corner.
    BOOL GetClientRect(RECT* rect) const;

    // Delivers a close request as if the close box was pressed (OnClose runs now).
    void SendClose();
    // Closes the window and deletes this object.
    void DestroyWindow();

    // Handlers. Each runs on the main thread between frames.
    virtual BOOL PreCreateWindow(CreateStruct& cs);
    virtual void OnSize(UINT type, int cx, int cy);
    // The default destroys the window.
    virtual void OnClose();
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    // The session ends (log-out, shutdown, SIGTERM, SIGHUP or SIGINT). TRUE lets it end.
    virtual BOOL OnQueryEndSession();
    virtual void OnActivateApp(BOOL active, DWORD thread);
    // The window manager's full screen has ended, whoever ended it.
    virtual void OnFullScreenStateEnded();
    // A menu command with the program's id; TRUE when handled.
    virtual BOOL OnCommand(UINT id);
    // Sees every key press first (none while a menu is open: the keys are the menu's); TRUE
    // consumes it.
    virtual BOOL PreTranslateMessage(const KeyEvent& key);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Another program's top-level window (an X11 window id), 0 for none.
using ForeignWindow = std::uint64_t;

// A viewable or iconified top-level window of the display whose X11 class is className, or 0.
ForeignWindow FindWindowByClass(std::string_view className);
// Whether the window is a copy of this program's main window: its X11 class is className and,
// when it names its process on this machine (_NET_WM_PID, WM_CLIENT_MACHINE), that process runs
// an executable of this program's name. A stored class name may name another program's window.
bool IsThisProgramsWindow(ForeignWindow window, std::string_view className);
// Asks the window manager to activate the window (which also de-iconifies it); without one,
// maps and raises it and gives it the input focus.
BOOL SetForegroundWindow(ForeignWindow window);
BOOL IsIconic(ForeignWindow window);
// SW_RESTORE maps an iconified window again.
BOOL ShowWindow(ForeignWindow window, int command);

}  // namespace platform
