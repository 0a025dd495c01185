#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/application.h"
#include "platform/menu_internal.h"
#include "platform/native_window.h"
#include "platform/window.h"

namespace platform {
namespace {

int g_menuBarHeight = 0;  // pixels, measured when a bar was last attached

// How long before a new state (maximized, full screen) the window manager may already show the
// window at the new state's place and size; and how many normal rectangles are kept to look back.
constexpr auto kStateSettle = std::chrono::milliseconds(500);
constexpr std::size_t kNormalRectsKept = 16;
// When the window is drawn again after full screen began or ended: soon, and once more later for
// a compositor slow to take the new state in.
constexpr guint kRedrawsAfterSwitchMs[] = {30, 400};
// When the window's place is looked at again after full screen ended: a tiling window manager
// may still be giving it the full screen's size just after.
constexpr guint kSettleAfterSwitchMs = 400;
// A placement's flag: the window manager puts the window back itself.
constexpr UINT kPlacementByWindowManager = 0x8000;

long ToolkitStyle(DWORD style, DWORD exStyle) {
    long flags = (style & WS_POPUP) != 0 ? wxBORDER_NONE : wxDEFAULT_FRAME_STYLE;
    if ((style & WS_CLIPCHILDREN) != 0) flags |= wxCLIP_CHILDREN;
    if ((exStyle & WS_EX_TOPMOST) != 0) flags |= wxSTAY_ON_TOP;
    return flags;
}

GtkWindow* GtkWindowOf(wxFrame* frame) { return GTK_WINDOW(frame->GetHandle()); }

Window XidOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk != nullptr ? gdk_x11_window_get_xid(gdk) : 0;
}

// Device pixels per logical pixel of the window (GDK_SCALE).
int ScaleOf(const wxWindow* window) {
    if (window == nullptr || window->GetHandle() == nullptr) return 1;
    const int scale = gtk_widget_get_scale_factor(window->GetHandle());
    return scale > 0 ? scale : 1;
}

// A window manager runs that shows windows full screen on request (_NET_WM_STATE_FULLSCREEN).
bool WindowManagerFullScreen() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen != nullptr && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

GdkWindowState StateOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState{};
}

// A menu bar given less width than its items need (a window narrower than that, which only
// happens where no window manager keeps to the window's minimum size) is laid out at the width
// it needs and cut off by the window's edge: the toolkit's own layout would fail on it.
void (*g_menuBarAllocate)(GtkWidget*, GtkAllocation*) = nullptr;

void AllocateMenuBar(GtkWidget* widget, GtkAllocation* allocation) {
    int minimum = 0;
    gtk_widget_get_preferred_width(widget, &minimum, nullptr);
    GtkAllocation wide = *allocation;
    if (wide.width < minimum) wide.width = minimum;
    g_menuBarAllocate(widget, &wide);
}

void KeepMenuBarsWhole() {
    if (g_menuBarAllocate != nullptr) return;
    auto* menuBarClass = GTK_WIDGET_CLASS(g_type_class_ref(GTK_TYPE_MENU_BAR));
    g_menuBarAllocate = menuBarClass->size_allocate;
    menuBarClass->size_allocate = AllocateMenuBar;
}

// The window's place and size as the toolkit has them now.
RECT WindowRect(wxFrame* frame) {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    gtk_window_get_position(GtkWindowOf(frame), &x, &y);
    gtk_window_get_size(GtkWindowOf(frame), &w, &h);
    return RECT{x, y, x + w, y + h};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Wider or higher than b, and not narrower or lower: the full screen's size kept, say.
bool LargerThan(const RECT& a, const RECT& b) {
    const auto width = [](const RECT& r) { return r.right - r.left; };
    const auto height = [](const RECT& r) { return r.bottom - r.top; };
    return width(a) >= width(b) && height(a) >= height(b) && !(width(a) == width(b) && height(a) == height(b));
}

}  // namespace

// The toolkit frame. It forwards events to the FrameWindow while one owns it; once the owner is
// gone (impl is null) it only lets the toolkit finish destroying it.
class Frame final : public wxFrame {
public:
    explicit Frame(FrameWindow::Impl* owner) : impl(owner) {}

    void BindEvents();
    void BindClientEvents(wxWindow* client);
    // The client area in device pixels.
    wxSize DeviceClientSize() const { return GetClientSize() * ScaleOf(this); }
    // The window's state as the window manager last reported it (the toolkit's own flag may lag).
    UINT SizeType() { return (StateOf(this) & GDK_WINDOW_STATE_MAXIMIZED) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED; }

    FrameWindow::Impl* impl;
    int openMenus = 0;
    long lastKeyTime = 0;  // toolkit timestamp (ms) and code of the key press last handled
    int lastKeyCode = 0;

private:
    // A change of the window manager's state of the window (maximized, full screen, minimised).
    static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, Frame* frame);
    void OnCloseEvent(wxCloseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnMoveEvent(wxMoveEvent& event);
    void OnIconizeEvent(wxIconizeEvent& event);
    void OnMenuEvent(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
};

struct FrameWindow::Impl {
    explicit Impl(FrameWindow* self) : owner(self) {}
    ~Impl();
    void RememberNormalRect();
    // The window manager has just maximized the window or shown it full screen.
    void ForgetStateRect();
    // Places the window as the placement says; a window minimised meanwhile stays minimised.
    void ApplyPlacement(const WindowPlacement& placement);
    // Moves and sizes the window to the rectangle (logical pixels) now, not at the toolkit's next
    // layout: a request that follows (maximize) must find it there.
    void MoveResizeNow(const RECT& r);

    FrameWindow* owner;
    NativeWindow native;
    Frame* frame = nullptr;
    Menu* menu = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT normalRect;  // the X window's position and size while windowed and not maximized
    // The last normal rectangles and when each was taken, the newest last.
    std::deque<std::pair<std::chrono::steady_clock::time_point, RECT>> normalRects;
    // A placement asked for while the window manager still showed the window full screen: the
    // window manager gives the window back at a place of its own when its full screen ends (one
    // it may have moved it to while the output's mode was switched), so this one follows then.
    std::optional<WindowPlacement> pendingPlacement;
    // A window asked to maximize keeps its normal rectangle until the window manager has
    // maximized it: it may show the window elsewhere, or at the new size, meanwhile.
    bool holdNormalRect = false;
    // A placement applied while the window was minimised: some window managers give a window
    // back from the task bar where they had it, so it is applied again then.
    std::optional<RECT> restoreRect;
    // A full screen asked for again: until it shows, its end is no end.
    bool renewingFullScreen = false;
    // Where the window was (normal or maximized) when its placement was last taken, and a look a
    // moment after full screen ended whether it came back larger: a window manager still busy
    // ending its full screen may answer a request of the toolkit's with the full screen's place
    // and size (sway), and answers the same request anew with the window's own. A window only
    // moved meanwhile (by the user) stays where it is.
    std::optional<RECT> placedRect;
    guint settleSource = 0;
    void SettleLater();
};

FrameWindow::Impl::~Impl() {
    if (settleSource != 0) g_source_remove(settleSource);
    if (CurrentNativeWindow() == &native) SetCurrentNativeWindow(nullptr);
    ForgetKeys();
    if (frame != nullptr) {
        // An open menu closes with the window (the session ended while it was open).
        if (wxMenuBar* bar = frame->GetMenuBar(); frame->openMenus > 0 && bar != nullptr) {
            if (GtkWidget* shell = bar->GetHandle(); shell != nullptr && GTK_IS_MENU_SHELL(shell)) {
                gtk_menu_shell_cancel(GTK_MENU_SHELL(shell));
            }
        }
        frame->impl = nullptr;
        if (frame->openMenus > 0) LeaveMenuLoop();
        frame->Destroy();
    }
}

void FrameWindow::Impl::RememberNormalRect() {
    if (frame == nullptr || (style & WS_POPUP) != 0 || frame->IsMaximized() || frame->IsIconized()) return;
    // The window manager's place for the window on the way back from full screen is not kept:
    // the placement asked for follows.
    if (pendingPlacement || holdNormalRect) return;
    // A full screen the window manager started itself (its own key) is no windowed size either.
    if ((StateOf(frame) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) != 0) return;
    const RECT now = WindowRect(frame);
    if (SameRect(now, normalRect)) return;
    normalRect = now;
    normalRects.emplace_back(std::chrono::steady_clock::now(), now);
    if (normalRects.size() > kNormalRectsKept) normalRects.pop_front();
}

void FrameWindow::Impl::ForgetStateRect() {
    // Some window managers (xfwm4, fluxbox) report the new place and size before the new state,
    // in one step or several: the normal rectangle is the last one the window had for a while
    // before the state came, and not the new state's own.
    const RECT now = WindowRect(frame);
    const auto settled = std::chrono::steady_clock::now() - kStateSettle;
    while (normalRects.size() > 1 && (normalRects.back().first > settled || SameRect(normalRects.back().second, now)))
        normalRects.pop_back();
    if (!normalRects.empty()) normalRect = normalRects.back().second;
}

void Frame::BindEvents() {
    Bind(wxEVT_CLOSE_WINDOW, &Frame::OnCloseEvent, this);
    Bind(wxEVT_SIZE, &Frame::OnSizeEvent, this);
    Bind(wxEVT_MOVE, &Frame::OnMoveEvent, this);
    Bind(wxEVT_ICONIZE, &Frame::OnIconizeEvent, this);
    Bind(wxEVT_MENU, &Frame::OnMenuEvent, this);
    Bind(wxEVT_MENU_OPEN, &Frame::OnMenuOpen, this);
    Bind(wxEVT_MENU_CLOSE, &Frame::OnMenuClose, this);
    Bind(wxEVT_CHAR_HOOK, &Frame::OnCharHook, this);
    Bind(wxEVT_ACTIVATE, &Frame::OnActivate, this);
    BindClientEvents(this);
    // A change of state (maximized, full screen) is reported as a size, with its new type, even
    // where the size stays.
    g_signal_connect_data(GetHandle(), "window-state-event", G_CALLBACK(&Frame::OnWindowState), this, nullptr,
                          G_CONNECT_AFTER);
    // A new desktop scale keeps the logical size but changes the device pixels.
    g_signal_connect_swapped(GetHandle(), "notify::scale-factor",
                             G_CALLBACK(+[](Frame* frame) { frame->SendSizeEvent(); }), this);
}

gboolean Frame::OnWindowState(GtkWidget* widget, GdkEventWindowState* event, Frame* frame) {
    constexpr auto kLarge = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
    if (frame->impl != nullptr && (event->changed_mask & event->new_window_state & kLarge) != 0)
        frame->impl->ForgetStateRect();
    if (frame->impl != nullptr && (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0)
        frame->impl->holdNormalRect = false;
    frame->SendSizeEvent();
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) == 0) return FALSE;
    // The menu bar is drawn again at once on the new size, and again moments later: kwin's
    // compositor does not show what the window drew just as it first went full screen (the bar
    // stays black until the next drawing).
    gtk_widget_queue_draw(widget);
    for (const guint delay : kRedrawsAfterSwitchMs) {
        g_object_ref(widget);
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, delay,
            +[](gpointer data) -> gboolean {
                gtk_widget_queue_draw(GTK_WIDGET(data));
                return G_SOURCE_REMOVE;
            },
            widget, g_object_unref);
    }
    if (frame->impl == nullptr) return FALSE;
    FrameWindow::Impl* impl = frame->impl;
    if ((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        impl->renewingFullScreen = false;
        return FALSE;
    }
    if (impl->renewingFullScreen) return FALSE;
    if (impl->pendingPlacement) {
        const WindowPlacement placement = *impl->pendingPlacement;
        impl->pendingPlacement.reset();
        impl->ApplyPlacement(placement);
        if ((placement.flags & kPlacementByWindowManager) == 0) impl->SettleLater();
    }
    // The window manager ended its full screen (its own key, say).
    impl->owner->OnFullScreenStateEnded();
    return FALSE;
}

void Frame::BindClientEvents(wxWindow* client) {
    client->Bind(wxEVT_KEY_DOWN, &Frame::OnKeyDown, this);
    client->Bind(wxEVT_KEY_UP, &Frame::OnKeyUp, this);
    client->Bind(wxEVT_LEFT_DOWN, &Frame::OnLeftDown, this);
    client->Bind(wxEVT_LEFT_UP, &Frame::OnLeftUp, this);
    client->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent& event) {
        ForgetKeys();
        event.Skip();
    });
}

void Frame::OnCloseEvent(wxCloseEvent& event) {
    if (impl == nullptr) {
        event.Skip();
        return;
    }
    impl->owner->OnClose();
    if (impl == nullptr) return;  // the owner destroyed the window
    if (event.CanVeto()) {
        event.Veto();
    } else {
        impl->owner->DestroyWindow();
    }
}

void Frame::OnSizeEvent(wxSizeEvent& event) {
    event.Skip();
    if (impl == nullptr) return;
    const wxSize client = GetClientSize();
    if (impl->native.canvas != nullptr) impl->native.canvas->SetSize(0, 0, client.x, client.y);
    impl->RememberNormalRect();
    if (IsIconized()) return;  // reported as a zero size by OnIconizeEvent
    const wxSize device = DeviceClientSize();
    impl->owner->OnSize(SizeType(), device.x, device.y);
}

void Frame::OnMoveEvent(wxMoveEvent& event) {
    event.Skip();
    if (impl != nullptr) impl->RememberNormalRect();
}

void Frame::OnIconizeEvent(wxIconizeEvent& event) {
    event.Skip();
    if (impl == nullptr) return;
    // A minimized window has no client area: report it as zero, as the drawing code expects.
    if (event.IsIconized()) {
        impl->owner->OnSize(SIZE_MINIMIZED, 0, 0);
    } else {
        if (impl->restoreRect && !IsMaximized()) impl->MoveResizeNow(*impl->restoreRect);
        impl->restoreRect.reset();
        const wxSize device = DeviceClientSize();
        impl->owner->OnSize(SizeType(), device.x, device.y);
    }
}

void Frame::OnMenuEvent(wxCommandEvent& event) {
    if (impl == nullptr || !IsToolkitCommandId(event.GetId())) {
        event.Skip();
        return;
    }
    const UINT id = ProgramCommandId(event.GetId());
    Menu* menu = impl->menu;
    // A toolkit check item flips its own mark when chosen; the program's handler decides.
    if (menu != nullptr) menu->m_impl->Resync(id);
    impl->owner->OnCommand(id);
    if (impl != nullptr && impl->menu != nullptr) impl->menu->m_impl->Resync(id);
}

// While a menu is open the keys are the menu's: none is recorded as held or seen by the
// window's key handling, and a key held when the menu opens or closes counts as released (its
// release may go to the menu), as when the window loses the keyboard.
void Frame::OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    ++openMenus;
    ForgetKeys();
    EnterMenuLoop();
}

void Frame::OnMenuClose(wxMenuEvent& event) {
    event.Skip();
    if (openMenus == 0) return;
    --openMenus;
    ForgetKeys();
    LeaveMenuLoop();
}

void Frame::OnCharHook(wxKeyEvent& event) {
    if (openMenus > 0) {  // the toolkit shows the frame the keys of a menu opened with the mouse
        event.Skip();
        return;
    }
    const int code = event.GetKeyCode();
    const int key = VirtualKeyOf(code);
    RecordKey(key, true);
    if (impl == nullptr) {
        event.Skip();
        return;
    }
    // A handler that runs a modal loop (a message box) makes the toolkit lose track of the key
    // press it is handling, and the same press arrives a second time once the loop ends.
    if (event.GetTimestamp() != 0 && event.GetTimestamp() == lastKeyTime && code == lastKeyCode) {
        event.Skip();
        return;
    }
    lastKeyTime = event.GetTimestamp();
    lastKeyCode = code;
    KeyEvent message;
    message.virtualKey = key;
    const bool sys = event.AltDown() || code == WXK_ALT || code == WXK_F10;
    message.message = sys ? KeyMessage::SysKeyDown : KeyMessage::KeyDown;
    if (impl->owner->PreTranslateMessage(message) == 0) event.Skip();
}

void Frame::OnKeyDown(wxKeyEvent& event) {
    if (openMenus == 0) RecordKey(VirtualKeyOf(event.GetKeyCode()), true);
    event.Skip();
}

void Frame::OnKeyUp(wxKeyEvent& event) {
    if (openMenus == 0) RecordKey(VirtualKeyOf(event.GetKeyCode()), false);
    event.Skip();
}

void Frame::OnActivate(wxActivateEvent& event) {
    if (!event.GetActive()) ForgetKeys();
    event.Skip();
}

void Frame::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    if (impl != nullptr) impl->owner->OnLButtonDown(0, POINT{event.GetX(), event.GetY()});
}

void Frame::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (impl != nullptr) impl->owner->OnLButtonUp(0, POINT{event.GetX(), event.GetY()});
}

bool CreateCanvas(NativeWindow* window, const wxGLAttributes& attributes) {
    if (window == nullptr || window->frame == nullptr || window->canvas != nullptr) return false;
    auto* frame = static_cast<Frame*>(window->frame);
    auto* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                  wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    if (canvas->GetHandle() == nullptr) {  // the toolkit found no visual for the attributes
        canvas->Destroy();
        return false;
    }
    // The frame loop redraws all the time; the toolkit must not paint a background over it.
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->Bind(wxEVT_PAINT, [window, canvas](wxPaintEvent&) {
        wxPaintDC validate(canvas);
        RepaintWhileWaiting(*window);
    });
    window->canvas = canvas;
    frame->BindClientEvents(canvas);
    canvas->Show();
    // The context can only be made current on a realized X window, and the picture drawn before
    // the event loop first runs is only kept if the window already has its final size: have GTK
    // lay the window out now instead of at its next frame (no event is dispatched meanwhile).
    gtk_widget_realize(canvas->GetHandle());
    frame->Layout();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_check_resize(GTK_CONTAINER(frame->GetHandle()));
    G_GNUC_END_IGNORE_DEPRECATIONS
    canvas->SetFocus();
    ApplyCursor();
    return true;
}

UINT GetDpiForWindow(HWND window) {
    const int scale = window != nullptr && window->frame != nullptr ? ScaleOf(window->frame) : 1;
    return USER_DEFAULT_SCREEN_DPI * static_cast<UINT>(scale);
}

BOOL RegisterWindowClass(std::string_view className) {
    if (className.empty() || wxTheApp == nullptr) return 0;
    // The toolkit names each new top-level window's X11 class after the display name.
    wxTheApp->SetAppDisplayName(wxString::FromUTF8(className.data(), className.size()));
    return 1;
}

BOOL AdjustWindowRect(RECT* rect, DWORD /*style*/, BOOL menu) {
    if (rect == nullptr) return 0;
    if (menu != 0) rect->bottom += g_menuBarHeight;
    return 1;
}

FrameWindow::FrameWindow() : m_impl(std::make_unique<Impl>(this)) {}

FrameWindow::~FrameWindow() {
    if (Application* app = GetApplication(); app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL FrameWindow::Create(std::string_view className, std::string_view title, DWORD style, const RECT& rect) {
    if (m_impl->frame != nullptr) return 0;
    CreateStruct cs;
    cs.style = style;
    cs.exStyle = WS_EX_CLIENTEDGE;  // a frame's default: the sunken client edge
    if (PreCreateWindow(cs) == 0) return 0;
    m_impl->style = cs.style;
    m_impl->exStyle = cs.exStyle;

    RegisterWindowClass(className);
    auto* frame = new Frame(m_impl.get());
    const wxString caption = wxString::FromUTF8(title.data(), title.size());
    if (!frame->Create(nullptr, wxID_ANY, caption, wxPoint(rect.left, rect.top), wxDefaultSize,
                       ToolkitStyle(cs.style, cs.exStyle))) {
        delete frame;
        return 0;
    }
    m_impl->frame = frame;
    m_impl->native.frame = frame;
    m_impl->native.dc.window = &m_impl->native;
    frame->SetClientSize(rect.right - rect.left, rect.bottom - rect.top);
    frame->BindEvents();

    // Name the X11 class before the window is mapped, whatever the toolkit made of it.
    gtk_widget_realize(frame->GetHandle());
    if (const Window xid = XidOf(frame); xid != 0) {
        const Application* app = GetApplication();
        std::string resName = app != nullptr ? app->AppName() : std::string("palmcrest");
        std::string resClass(className);
        XClassHint hint{resName.data(), resClass.data()};
        XSetClassHint(XDisplay(), xid, &hint);
    }
    if (CurrentNativeWindow() == nullptr) SetCurrentNativeWindow(&m_impl->native);
    m_impl->RememberNormalRect();
    return 1;
}

HWND FrameWindow::GetSafeHwnd() const { return m_impl->frame != nullptr ? &m_impl->native : nullptr; }

BOOL FrameWindow::IsWindow() const { return m_impl->frame != nullptr ? 1 : 0; }

BOOL FrameWindow::GetClientRect(RECT* rect) const {
    if (m_impl->frame == nullptr || rect == nullptr) return 0;
    const wxSize client = m_impl->frame->DeviceClientSize();
    *rect = RECT{0, 0, client.x, client.y};
    return 1;
}

BOOL FrameWindow::SetMenu(Menu* menu) {
    Frame* frame = m_impl->frame;
    if (frame == nullptr) return 0;
    // The menu bar lives inside our X11 window: keep the window's size, so that attaching the
    // bar takes its height from the client area and detaching gives it back.
    int width = 0;
    int height = 0;
    gtk_window_get_size(GtkWindowOf(frame), &width, &height);
    if (m_impl->menu != nullptr) {
        frame->SetMenuBar(nullptr);
        m_impl->menu->m_impl->attached = false;
        m_impl->menu = nullptr;
    }
    if (menu != nullptr && menu->m_impl->bar != nullptr) {
        KeepMenuBarsWhole();
        frame->SetMenuBar(menu->m_impl->bar);
        menu->m_impl->attached = true;
        m_impl->menu = menu;
        gtk_widget_get_preferred_height(menu->m_impl->bar->GetHandle(), nullptr, &g_menuBarHeight);
    }
    gtk_window_resize(GtkWindowOf(frame), width, height);
    frame->SendSizeEvent();
    return 1;
}

void FrameWindow::CenterWindow() {
    if (m_impl->frame != nullptr) m_impl->frame->Centre(wxBOTH);
}

BOOL FrameWindow::ShowWindow(int command) {
    Frame* frame = m_impl->frame;
    if (frame == nullptr) return 0;
    const bool wasVisible = frame->IsShown();
    // Asked while the way back from full screen is still pending, the new state is the one to
    // come back to.
    if (m_impl->pendingPlacement && (command == SW_SHOWMAXIMIZED || command == SW_SHOWNORMAL))
        m_impl->pendingPlacement->showCmd = static_cast<UINT>(command);
    switch (command) {
        case SW_HIDE: frame->Hide(); break;
        case SW_SHOWMINIMIZED:
            frame->Show();
            frame->Iconize(true);
            break;
        case SW_SHOWMAXIMIZED:
            frame->Show();
            // Some window managers report the maximized size before the maximized state.
            if ((StateOf(frame) & GDK_WINDOW_STATE_MAXIMIZED) == 0) m_impl->holdNormalRect = true;
            frame->Maximize(true);
            break;
        default:  // SW_SHOWNORMAL, SW_RESTORE
            frame->Show();
            if (frame->IsIconized()) frame->Iconize(false);
            if (frame->IsMaximized()) frame->Maximize(false);
            break;
    }
    return wasVisible ? 1 : 0;
}

void FrameWindow::UpdateWindow() {
    Frame* frame = m_impl->frame;
    if (frame == nullptr || !frame->IsShown()) return;
    // A picture drawn before the X server has mapped the window is lost; with a window manager
    // the mapping waits for it, so give it up to two seconds.
    Display* display = XDisplay();
    const Window xid = XidOf(frame);
    if (xid == 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(display, False);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, xid, &attributes) != 0 && attributes.map_state == IsViewable) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The toolkit paints the menu bar only when its event loop runs, and start-up keeps that
    // waiting through the loading: paint the bar now, straight onto the window.
    wxMenuBar* bar = frame->GetMenuBar();
    GdkWindow* gdk = gtk_widget_get_window(frame->GetHandle());
    if (bar != nullptr && bar->GetHandle() != nullptr && gdk != nullptr && gtk_widget_get_visible(bar->GetHandle())) {
        // Laid out first: the window manager may have given the window another size meanwhile.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_check_resize(GTK_CONTAINER(frame->GetHandle()));
        G_GNUC_END_IGNORE_DEPRECATIONS
        GtkAllocation area{};
        gtk_widget_get_allocation(bar->GetHandle(), &area);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        cairo_t* cr = gdk_cairo_create(gdk);
        G_GNUC_END_IGNORE_DEPRECATIONS
        // The window draws the bar's background, the bar its items.
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
        gtk_widget_draw(frame->GetHandle(), cr);
        cairo_destroy(cr);
        XFlush(display);
    }
}

void FrameWindow::SetFocus() {
    Frame* frame = m_impl->frame;
    if (frame == nullptr) return;
    frame->Raise();
    m_impl->native.ClientWindow()->SetFocus();
}

DWORD FrameWindow::GetStyle() const { return m_impl->style; }

void FrameWindow::SetStyle(DWORD style) {
    m_impl->style = style;
    Frame* frame = m_impl->frame;
    if (frame == nullptr) return;
    const bool popup = (style & WS_POPUP) != 0;
    frame->SetWindowStyleFlag(ToolkitStyle(style, m_impl->exStyle));
    // A window manager's full screen hides the frame itself, and gives it back afterwards as it
    // was; one that is taken away meanwhile may not come back.
    if (WindowManagerFullScreen()) return;
    // The toolkit keeps the decorations it was created with; change them directly.
    gtk_window_set_decorated(GtkWindowOf(frame), popup ? FALSE : TRUE);
}

BOOL FrameWindow::SetFullScreenState(BOOL on) {
    Frame* frame = m_impl->frame;
    if (frame == nullptr || !WindowManagerFullScreen()) return 0;
    if (on != 0) {
        m_impl->pendingPlacement.reset();
        if (IsFullScreenState() != 0) {
            // Full screen already (the window manager's own key): not every window manager fits
            // it to an output whose mode has changed since, but each does when asked anew. That
            // short end is none the program acts on.
            m_impl->renewingFullScreen = true;
            gtk_window_unfullscreen(GtkWindowOf(frame));
        }
        gtk_window_fullscreen(GtkWindowOf(frame));
    } else {
        m_impl->renewingFullScreen = false;
        gtk_window_unfullscreen(GtkWindowOf(frame));
    }
    if (Display* display = XDisplay(); display != nullptr) XFlush(display);
    return 1;
}

BOOL FrameWindow::IsFullScreenState() const {
    Frame* frame = m_impl->frame;
    return frame != nullptr && (StateOf(frame) & GDK_WINDOW_STATE_FULLSCREEN) != 0 ? 1 : 0;
}

BOOL FrameWindow::SetWindowPos(ZOrder order, int x, int y, int cx, int cy, UINT flags) {
    Frame* frame = m_impl->frame;
    if (frame == nullptr) return 0;
    GtkWindow* window = GtkWindowOf(frame);
    if (order == ZOrder::TopMost) {
        m_impl->exStyle |= WS_EX_TOPMOST;
        gtk_window_set_keep_above(window, TRUE);
    } else if (order == ZOrder::NoTopMost) {
        m_impl->exStyle &= ~WS_EX_TOPMOST;
        gtk_window_set_keep_above(window, FALSE);
    }
    if (frame->IsMaximized() && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        frame->Maximize(false);
    }
    // Position and size of our X window itself (the window manager's frame, if any, is outside).
    // GTK applies a move only at its next layout; the X request makes it happen now, which also
    // matters without a window manager, where nothing else would place the window.
    // The toolkit's pixels are logical, the X server's are device pixels.
    const Window xid = XidOf(frame);
    const int scale = ScaleOf(frame);
    if ((flags & SWP_NOMOVE) == 0) {
        frame->Move(x, y);  // the toolkit re-applies its own idea of the position otherwise
        gtk_window_move(window, x, y);
        if (xid != 0) XMoveWindow(XDisplay(), xid, x * scale, y * scale);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        cx = cx > 0 ? cx : 1;
        cy = cy > 0 ? cy : 1;
        gtk_window_resize(window, cx, cy);
        if (xid != 0) XResizeWindow(XDisplay(), xid, cx * scale, cy * scale);
    }
    if ((flags & SWP_SHOWWINDOW) != 0) frame->Show();
    if (order == ZOrder::Top || order == ZOrder::TopMost) frame->Raise();
    if (Display* display = XDisplay(); display != nullptr) XFlush(display);
    return 1;
}

BOOL FrameWindow::GetWindowPlacement(WindowPlacement* placement) const {
    Frame* frame = m_impl->frame;
    if (frame == nullptr || placement == nullptr || placement->length != sizeof(WindowPlacement)) return 0;
    m_impl->RememberNormalRect();
    placement->flags = 0;
    placement->showCmd = frame->IsIconized()    ? SW_SHOWMINIMIZED
                         : frame->IsMaximized() ? SW_SHOWMAXIMIZED
                                                : SW_SHOWNORMAL;
    placement->normalPosition = m_impl->normalRect;
    m_impl->placedRect.reset();
    if (IsFullScreenState() == 0 && !frame->IsIconized()) m_impl->placedRect = WindowRect(frame);
    // In the window manager's own full screen the window manager knows the windowed place best:
    // it gives the window back there when that full screen ends.
    if (IsFullScreenState() != 0) placement->flags |= kPlacementByWindowManager;
    return 1;
}

BOOL FrameWindow::SetWindowPlacement(const WindowPlacement* placement) {
    Frame* frame = m_impl->frame;
    if (frame == nullptr || placement == nullptr || placement->length != sizeof(WindowPlacement)) return 0;
    m_impl->normalRect = placement->normalPosition;
    if (IsFullScreenState() != 0) {
        m_impl->pendingPlacement = *placement;
        return 1;
    }
    m_impl->pendingPlacement.reset();
    m_impl->ApplyPlacement(*placement);
    return 1;
}

void FrameWindow::Impl::MoveResizeNow(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    GtkWindow* window = GtkWindowOf(frame);
    gtk_window_move(window, r.left, r.top);
    gtk_window_resize(window, r.right - r.left, r.bottom - r.top);
    const int scale = ScaleOf(frame);
    if (const Window xid = XidOf(frame); xid != 0) {
        XMoveResizeWindow(XDisplay(), xid, r.left * scale, r.top * scale,
                          static_cast<unsigned>(r.right - r.left) * scale,
                          static_cast<unsigned>(r.bottom - r.top) * scale);
    }
}

void FrameWindow::Impl::SettleLater() {
    if (settleSource != 0) g_source_remove(settleSource);
    settleSource = 0;
    if (!placedRect) return;
    settleSource = g_timeout_add(
        kSettleAfterSwitchMs,
        +[](gpointer data) -> gboolean {
            auto* impl = static_cast<FrameWindow::Impl*>(data);
            impl->settleSource = 0;
            constexpr auto kElsewhere = GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED;
            if (impl->frame != nullptr && impl->placedRect && (StateOf(impl->frame) & kElsewhere) == 0 &&
                LargerThan(WindowRect(impl->frame), *impl->placedRect)) {
                impl->MoveResizeNow(*impl->placedRect);
                if (Display* display = XDisplay(); display != nullptr) XFlush(display);
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void FrameWindow::Impl::ApplyPlacement(const WindowPlacement& placement) {
    const RECT& r = placement.normalPosition;
    if (frame->IsMaximized() && placement.showCmd != SW_SHOWMAXIMIZED) frame->Maximize(false);
    if ((placement.flags & kPlacementByWindowManager) == 0) {
        MoveResizeNow(r);
        normalRect = r;
    }
    // Minimised since the placement was asked for (in full screen, say): it stays so, and comes
    // back from the task bar at this place.
    const bool minimised = frame->IsIconized() || (StateOf(frame) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (!minimised || placement.showCmd == SW_SHOWMINIMIZED) {
        owner->ShowWindow(placement.showCmd == SW_SHOWMAXIMIZED   ? SW_SHOWMAXIMIZED
                          : placement.showCmd == SW_SHOWMINIMIZED ? SW_SHOWMINIMIZED
                                                                  : SW_SHOWNORMAL);
    } else {
        if (placement.showCmd == SW_SHOWMAXIMIZED) frame->Maximize(true);
        restoreRect = r;
    }
    if (Display* display = XDisplay(); display != nullptr) XFlush(display);
}

void FrameWindow::SendClose() {
    if (m_impl->frame != nullptr) OnClose();
}

void FrameWindow::DestroyWindow() { delete this; }

BOOL FrameWindow::PreCreateWindow(CreateStruct&) { return 1; }
void FrameWindow::OnSize(UINT, int, int) {}
void FrameWindow::OnClose() { DestroyWindow(); }
void FrameWindow::OnLButtonDown(UINT, POINT) {}
void FrameWindow::OnLButtonUp(UINT, POINT) {}
BOOL FrameWindow::OnQueryEndSession() { return 1; }
void FrameWindow::OnActivateApp(BOOL, DWORD) {}
void FrameWindow::OnFullScreenStateEnded() {}
BOOL FrameWindow::OnCommand(UINT) { return 0; }
BOOL FrameWindow::PreTranslateMessage(const KeyEvent&) { return 0; }

}  // namespace platform
