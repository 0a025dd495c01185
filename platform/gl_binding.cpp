#include "platform/gl_binding.h"

#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sched.h>

#include <algorithm>

#include <cstdlib>
#include <string>

#include "platform/native_window.h"

namespace platform {
namespace {

// The fewest threads that draw the island within its 28 ms slot in the largest window the
// program can show, a maximized one on its largest monitor: one thread holds the slot up to
// 1920 x 1200, two up to 2560 x 1600; more threads cost more processor per frame for no
// earlier picture. The thread count is fixed when the context is made, before the window can
// be maximized, so it follows the largest monitor.
constexpr int kLargeRasterizerThreads = 4;
constexpr long kOneThreadPixels = 1920L * 1200;
constexpr long kTwoThreadPixels = 2560L * 1600;

// Pixels of the largest monitor of the display in DISPLAY (of its screen without RandR), or 0.
long LargestMonitorPixels() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    long most = 0;
    int event = 0, error = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; i < count; ++i)
            most = std::max(most, static_cast<long>(monitors[i].width) * monitors[i].height);
        if (monitors != nullptr) XRRFreeMonitors(monitors);
    }
    if (most == 0) {
        const int screen = DefaultScreen(display);
        most = static_cast<long>(DisplayWidth(display, screen)) * DisplayHeight(display, screen);
    }
    XCloseDisplay(display);
    return most;
}

bool Acceptable(const PixelFormatRequest& request) {
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    return request.size == 40 && request.version == 1 && (request.flags & needed) == needed &&
           request.pixelType == PFD_TYPE_RGBA;
}

wxGLAttributes AttributesOf(const PixelFormatRequest& request) {
    const int perChannel = request.colorBits >= 24 ? 8 : (request.colorBits + 2) / 3;
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().MinRGBA(perChannel, perChannel, perChannel, 0).Depth(request.depthBits);
    if ((request.flags & PFD_DOUBLEBUFFER) != 0) attributes.DoubleBuffer();
    // Zero stencil and accumulation bits are the minimums GLX starts from.
    attributes.Stencil(request.stencilBits);
    if (request.accumBits > 0)
        attributes.MinAcumRGBA(request.accumBits / 3, request.accumBits / 3, request.accumBits / 3, 0);
    attributes.EndList();
    return attributes;
}

class RealBinding final : public GlBinding {
public:
    HDC GetDC(HWND window) override { return window != nullptr && window->frame != nullptr ? &window->dc : nullptr; }

    int ChoosePixelFormat(HDC dc, const PixelFormatRequest& request) override {
        if (dc == nullptr || dc->window == nullptr || !Acceptable(request)) return 0;
        return wxGLCanvas::IsDisplaySupported(AttributesOf(request)) ? 1 : 0;
    }

    BOOL SetPixelFormat(HDC dc, int format, const PixelFormatRequest& request) override {
        if (dc == nullptr || dc->window == nullptr || format != 1 || !Acceptable(request)) return 0;
        return CreateCanvas(dc->window, AttributesOf(request)) ? 1 : 0;
    }

    HGLRC CreateContext(HDC dc) override {
        if (dc == nullptr || dc->window == nullptr || dc->window->canvas == nullptr) return nullptr;
        auto* context = new wxGLContext(dc->window->canvas);
        if (!context->IsOK()) {
            delete context;
            return nullptr;
        }
        return new RenderingContext{context};
    }

    BOOL MakeCurrent(HDC dc, HGLRC context) override {
        if (dc == nullptr && context == nullptr) {
            Display* display = XDisplay();
            return display != nullptr && glXMakeCurrent(display, None, nullptr) ? 1 : 0;
        }
        if (dc == nullptr || context == nullptr || dc->window == nullptr || dc->window->canvas == nullptr) return 0;
        return context->context->SetCurrent(*dc->window->canvas) ? 1 : 0;
    }

    BOOL DeleteContext(HGLRC context) override {
        if (context == nullptr) return 0;
        ForgetKeptPicture();
        delete context->context;
        delete context;
        return 1;
    }

    BOOL SwapBuffers(HDC dc) override {
        if (dc == nullptr || dc->window == nullptr || dc->window->canvas == nullptr) return 0;
        // A presentation asked for while the frame loop waits (a dialog being moved) shows the
        // kept frame again, whatever the back buffer holds.
        if (KeepingPicture()) {
            KeepPresentedPicture(*dc->window);
        } else if (FrameLoopWaits()) {
            DrawKeptPicture(*dc->window);
        }
        return dc->window->canvas->SwapBuffers() ? 1 : 0;
    }
};

RealBinding g_realBinding;
GlBinding* g_binding = &g_realBinding;

}  // namespace

GlBinding& Gl() { return *g_binding; }
void SetGlBindingForTesting(GlBinding* binding) { g_binding = binding != nullptr ? binding : &g_realBinding; }

int SoftwareRasterizerThreads(long monitorPixels, int cores) {
    const int bound = monitorPixels > kTwoThreadPixels   ? kLargeRasterizerThreads
                      : monitorPixels > kOneThreadPixels ? 2
                                                         : 1;
    return cores > bound ? bound : 0;
}

namespace {

bool XGeometry(GtkWidget* widget, int* x, int* y, int* width, int* height) {
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (gdk == nullptr) return false;
    ::Window root = 0;
    unsigned int w = 0;
    unsigned int h = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(XDisplay(), gdk_x11_window_get_xid(gdk), &root, x, y, &w, &h, &border, &depth) == 0) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

bool GetSurfaceSize(HWND window, int* width, int* height) {
    if (window == nullptr || window->canvas == nullptr || window->frame == nullptr || width == nullptr ||
        height == nullptr) {
        return false;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int frameX = 0;
    int frameY = 0;
    int frameW = 0;
    int frameH = 0;
    if (!XGeometry(window->canvas->GetHandle(), &x, &y, &w, &h) ||
        !XGeometry(window->frame->GetHandle(), &frameX, &frameY, &frameW, &frameH)) {
        return false;
    }
    // The toolkit sizes the surface inside its window only when its loop runs: until then a
    // window the window manager made smaller shows only part of it.
    *width = std::min(w, frameW - x);
    *height = std::min(h, frameH - y);
    return *width > 0 && *height > 0;
}

void BoundSoftwareRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) <= 1) return;
    const int threads = SoftwareRasterizerThreads(LargestMonitorPixels(), CPU_COUNT(&cores));
    if (threads > 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

}  // namespace platform
