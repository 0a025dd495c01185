#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/native_window.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr long kIconicState = 3;  // WM_STATE value of an iconified window
constexpr int kSearchDepth = 3;   // root, window manager frame, its inner parent, the client

// Windows may vanish while we look at them; the toolkit's error trap keeps that from being fatal.
class ErrorTrap {
public:
    ErrorTrap() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
    ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
};

// The 32-bit items (window ids, atoms, states) of a window property of the given type: none when
// it is missing, of another type or format, or cannot be read. length counts 32-bit items.
std::vector<unsigned long> PropertyItems(Display* display, Window window, Atom property, Atom type, long length) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands out 32-bit items as longs.
        const auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return items;
}

long WmState(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> state = PropertyItems(display, window, wmState, wmState, 2);
    return state.empty() ? -1 : static_cast<long>(state[0]);
}

bool HasClass(Display* display, Window window, std::string_view className) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) return false;
    const bool match = hint.res_class != nullptr && className == hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return match;
}

// A window the user can see or bring back: viewable, or iconified by the window manager.
bool IsCandidate(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.override_redirect) return false;
    return attributes.map_state == IsViewable || WmState(display, window) == kIconicState;
}

Window Search(Display* display, Window parent, std::string_view className, int depth) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return 0;
    Window found = 0;
    // Topmost first, as a user would see them.
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        if (HasClass(display, children[i], className) && IsCandidate(display, children[i])) found = children[i];
    }
    for (unsigned int i = count; depth > 1 && i-- > 0 && found == 0;) {
        found = Search(display, children[i], className, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<Window> ClientList(Display* display) {
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const std::vector<unsigned long> ids =
        PropertyItems(display, DefaultRootWindow(display), clientList, XA_WINDOW, 4096);
    return std::vector<Window>(ids.begin(), ids.end());
}

// A window manager that takes activation requests (and so also de-iconifies on request).
bool WindowManagerActivates(Display* display) {
    const Window rootWindow = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const std::vector<unsigned long> wm = PropertyItems(display, rootWindow, check, XA_WINDOW, 1);
    if (wm.size() != 1) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, wm[0], &attributes) == 0) return false;  // a stale property names a dead window
    for (const unsigned long atom : PropertyItems(display, rootWindow, supported, XA_ATOM, 4096)) {
        if (atom == active) return true;
    }
    return false;
}

bool WaitViewable(Display* display, Window window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes attributes{};
        XSync(display, False);
        if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
        if (attributes.map_state == IsViewable) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The X11 class of the window or, for a window inside a top-level one, of the nearest one above
// it that has a class.
std::string ClassOf(Display* display, Window window) {
    for (int depth = 0; window != 0 && depth < 8; ++depth) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint) != 0) {
            std::string name = hint.res_class != nullptr ? hint.res_class : "";
            if (hint.res_name != nullptr) XFree(hint.res_name);
            if (hint.res_class != nullptr) XFree(hint.res_class);
            return name;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) break;
        if (children != nullptr) XFree(children);
        if (parent == root) break;
        window = parent;
    }
    return {};
}

// The text of a STRING property (WM_CLIENT_MACHINE); empty when it is missing.
std::string StringProperty(Display* display, Window window, Atom property) {
    XTextProperty text{};
    std::string value;
    if (XGetTextProperty(display, window, &text, property) != 0 && text.value != nullptr && text.format == 8) {
        value.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    }
    if (text.value != nullptr) XFree(text.value);
    return value;
}

// The executable's file name of a process of this machine; empty when it is gone. A process of
// another user's, whose executable cannot be read, is known by its name (cut to 15 bytes).
std::string ExecutableOf(const std::string& process) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(process + "/exe", error);
    if (!error) return exe.filename().string();
    std::ifstream comm(process + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

bool IsThisProgramsWindow(ForeignWindow window, std::string_view className) {
    Display* display = XDisplay();
    if (display == nullptr || window == 0) return false;
    ErrorTrap trap;
    const Window target = static_cast<Window>(window);
    if (!HasClass(display, target, className)) return false;
    const std::vector<unsigned long> pid =
        PropertyItems(display, target, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 1);
    char host[HOST_NAME_MAX + 1] = {};
    if (pid.size() != 1 || gethostname(host, sizeof host - 1) != 0 ||
        StringProperty(display, target, XA_WM_CLIENT_MACHINE) != host) {
        return true;  // a process this machine cannot look at: the class alone tells
    }
    const std::string own = ExecutableOf("/proc/self");
    const std::string theirs = ExecutableOf("/proc/" + std::to_string(pid[0]));
    // A name read from comm is cut to 15 bytes.
    return !theirs.empty() && (theirs == own || (theirs.size() == 15 && own.starts_with(theirs)));
}

bool FocusAtAnotherCopy() {
    Display* display = XDisplay();
    NativeWindow* own = CurrentNativeWindow();
    if (display == nullptr || own == nullptr || own->frame == nullptr) return false;
    GdkWindow* gdk = gtk_widget_get_window(own->frame->GetHandle());
    if (gdk == nullptr) return false;
    ErrorTrap trap;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return false;
    const std::string ownClass = ClassOf(display, gdk_x11_window_get_xid(gdk));
    return !ownClass.empty() && ClassOf(display, focus) == ownClass;
}

ForeignWindow FindWindowByClass(std::string_view className) {
    Display* display = XDisplay();
    if (display == nullptr || className.empty()) return 0;
    ErrorTrap trap;
    // The window manager's list holds iconified windows too; without one, walk the tree.
    for (Window window : ClientList(display)) {
        if (HasClass(display, window, className) && IsCandidate(display, window)) return window;
    }
    return Search(display, DefaultRootWindow(display), className, kSearchDepth);
}

BOOL SetForegroundWindow(ForeignWindow window) {
    Display* display = XDisplay();
    if (display == nullptr || window == 0) return 0;
    ErrorTrap trap;
    const Window target = static_cast<Window>(window);
    if (WindowManagerActivates(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        // Source 2 ("pager"): the request comes from the user's own action (starting the program
        // again), so the window manager's focus-stealing prevention should not hold it back.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
        return 1;
    }
    XMapRaised(display, target);
    if (WaitViewable(display, target)) XSetInputFocus(display, target, RevertToParent, CurrentTime);
    XFlush(display);
    return 1;
}

BOOL IsIconic(ForeignWindow window) {
    Display* display = XDisplay();
    if (display == nullptr || window == 0) return 0;
    ErrorTrap trap;
    const Window target = static_cast<Window>(window);
    if (WmState(display, target) == kIconicState) return 1;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, target, &attributes) != 0 && attributes.map_state != IsViewable ? 1 : 0;
}

BOOL ShowWindow(ForeignWindow window, int command) {
    Display* display = XDisplay();
    if (display == nullptr || window == 0) return 0;
    ErrorTrap trap;
    const Window target = static_cast<Window>(window);
    if (command == SW_HIDE) {
        XUnmapWindow(display, target);
    } else {
        // Mapping an iconified window asks the window manager to restore it.
        XMapRaised(display, target);
    }
    XFlush(display);
    return 1;
}

}  // namespace platform
