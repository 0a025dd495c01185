/*
 * Answers polled questions about keys, the pointer and a window's client area, in device pixels.
 * VirtualKeyOf turns toolkit key codes into the codes under which RecordKey stores key state, in
 * the one table that GetKeyState reads. Pointer calls go straight to the X server, while sizes
 * come from the toolkit and are scaled up. Callers reach the service through Input(), which a test
 * can redirect.
 */
#include "platform/input.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/defs.h>
#include <wx/gdicmn.h>

#include <array>

#include "platform/native_window.h"
#include "platform/window.h"

namespace platform {
namespace {

// Keys held in our window. The toolkit's global key state would also count keys held in other
// programs, so the window's own key events are tracked instead.
std::array<bool, 256> g_keyDown{};

class RealInput final : public InputService {
public:
    // The result is 0x80 as a positive short, so callers must test that bit, not the sign. Codes
    // outside 0 to 255 read as released.
    short GetKeyState(int virtualKey) override {
        if (virtualKey < 0 || virtualKey >= static_cast<int>(g_keyDown.size())) return 0;
        return g_keyDown[static_cast<std::size_t>(virtualKey)] ? static_cast<short>(0x80) : 0;
    }

    // The pointer, the client area and its screen position are in the X server's own (device)
    // pixels, which a scaled desktop makes smaller than the toolkit's logical ones.
    BOOL GetCursorPos(POINT* point) override {
        Display* display = XDisplay();
        if (point == nullptr || display == nullptr) return 0;
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int buttons = 0;
        // On another screen of the display the position is still given, on that screen's root.
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons);
        point->x = rootX;
        point->y = rootY;
        return 1;
    }

    BOOL SetCursorPos(int x, int y) override {
        Display* display = XDisplay();
        if (display == nullptr) return 0;
        // With None as the source window the pointer moves from wherever it is. Xlib only queues
        // the request, so the flush sends it now rather than with some later call.
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XFlush(display);
        return 1;
    }

    BOOL GetClientRect(HWND window, RECT* rect) override {
        if (window == nullptr || rect == nullptr || window->frame == nullptr) return 0;
        const wxSize size = window->ClientWindow()->GetClientSize() * static_cast<int>(ScaleOf(window));
        *rect = RECT{0, 0, size.x, size.y};
        return 1;
    }

    BOOL ClientToScreen(HWND window, POINT* point) override {
        if (window == nullptr || point == nullptr || window->frame == nullptr) return 0;
        wxWindow* client = window->ClientWindow();
        GdkWindow* gdk = client->GetHandle() != nullptr ? gtk_widget_get_window(client->GetHandle()) : nullptr;
        Display* display = XDisplay();
        // Only a GDK window with an X window of its own can be translated by the server; otherwise
        // the toolkit's origin is used below.
        if (gdk != nullptr && display != nullptr && gdk_window_has_native(gdk)) {
            // The X window's own origin, exact in device pixels.
            Window child = 0;
            int x = 0;
            int y = 0;
            if (XTranslateCoordinates(display, gdk_x11_window_get_xid(gdk), DefaultRootWindow(display), point->x,
                                      point->y, &x, &y, &child)) {
                point->x = x;
                point->y = y;
                return 1;
            }
        }
        // Only the origin is scaled, as the point is in device pixels already: point x 10, origin
        // x 100 and scale 2 give 210.
        const int scale = static_cast<int>(ScaleOf(window));
        const wxPoint origin = client->ClientToScreen(wxPoint(0, 0));
        point->x += origin.x * scale;
        point->y += origin.y * scale;
        return 1;
    }

    // The qualifier picks the free function; the bare name would call this method again without
    // end.
    UINT GetDpiForWindow(HWND window) override { return platform::GetDpiForWindow(window); }

private:
    static UINT ScaleOf(HWND window) { return platform::GetDpiForWindow(window) / USER_DEFAULT_SCREEN_DPI; }
};

RealInput g_realInput;
InputService* g_input = &g_realInput;

}  // namespace

InputService& Input() { return *g_input; }
// The service is not owned, so it must stay alive while installed; g_input itself is never null.
void SetInputForTesting(InputService* service) { g_input = service != nullptr ? service : &g_realInput; }

// Code 0, which VirtualKeyOf returns for unknown keys, is dropped here.
void RecordKey(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < static_cast<int>(g_keyDown.size())) {
        g_keyDown[static_cast<std::size_t>(virtualKey)] = down;
    }
}

void ForgetKeys() { g_keyDown.fill(false); }

// Both letter cases give the upper-case code, so press and release hit the same slot even if Shift
// changes in between. F5 gives 0x70 + 4 = 0x74.
int VirtualKeyOf(int code) {
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    if (code >= '0' && code <= '9') return code;
    if (code >= WXK_F1 && code <= WXK_F24) return 0x70 + (code - WXK_F1);
    switch (code) {
        case WXK_BACK: return 0x08;
        case WXK_TAB: return 0x09;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: return 0x0D;
        case WXK_SHIFT: return 0x10;
        case WXK_CONTROL: return 0x11;
        case WXK_ALT: return 0x12;
        case WXK_ESCAPE: return 0x1B;
        case WXK_SPACE: return 0x20;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: return VK_LEFT;
        case WXK_UP:
        case WXK_NUMPAD_UP: return VK_UP;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: return VK_RIGHT;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: return VK_DOWN;
        default: return 0;
    }
}

}  // namespace platform
