#include "platform/gl_binding.h"

#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sched.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "platform/native_window.h"
#include "platform/system_limits.h"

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

// Mesa's software rasterizer starts its threads with the context and does not look whether the
// system gave them: without them the first buffer swap waits for ever. The count it starts is
// LP_NUM_THREADS, which the program always sets before the first context, up to the
// rasterizer's own maximum (16 at least). Each names itself "llvmpipe-<n>" once it runs; in
// case a driver's threads do not, the process's threads counted around the context's creation
// tell too.
constexpr const char* kRasterizerThreadName = "llvmpipe-";
constexpr int kRasterizerMaximumThreads = 16;
constexpr int kRasterizerThreadWait = 2000;  // ms for the threads to name themselves

int ThreadsNamed(const char* prefix) {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int count = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
        if (std::FILE* file = std::fopen(path.c_str(), "re")) {
            char name[32] = {};
            if (std::fgets(name, sizeof name, file) != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0)
                ++count;
            std::fclose(file);
        }
    }
    closedir(tasks);
    return count;
}

// The process's threads now, -1 when that cannot be read.
int ThreadCount() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return -1;
    int count = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "Threads: %d", &count) == 1) break;
    }
    std::fclose(status);
    return count;
}

// Whether the current context is the software rasterizer's and some of its threads never
// started (the system's limit of processes or threads reached). threadsBefore: the process's
// threads before the context was made.
bool RasterizerThreadsMissing(int threadsBefore) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* wanted = std::getenv("LP_NUM_THREADS");
    if (renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr || wanted == nullptr) return false;
    const int expected = std::min(std::atoi(wanted), kRasterizerMaximumThreads);
    if (expected <= 0 || threadsBefore < 0) return false;
    for (int waited = 0;; ++waited) {
        const int named = ThreadsNamed(kRasterizerThreadName);
        const int now = ThreadCount();
        if (named < 0 || now < 0 || named >= expected || now - threadsBefore >= expected) return false;
        if (waited >= kRasterizerThreadWait) return true;
        usleep(1000);
    }
}

// What loading the OpenGL driver takes at least: when even this much cannot be had, a context
// that could not be made failed for want of memory.
constexpr std::size_t kDriverRoom = std::size_t{64} << 20;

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
        // A context the server refuses is an X error, which would end the program before it
        // could say anything; one refused for want of memory (the driver could not be loaded)
        // is said to be that.
        GdkDisplay* display = gdk_display_get_default();
        if (display != nullptr) gdk_x11_display_error_trap_push(display);
        const int threadsBefore = ThreadCount();
        auto* context = new wxGLContext(dc->window->canvas);
        if (display != nullptr) gdk_x11_display_error_trap_pop_ignored(display);
        if (!context->IsOK()) {
            delete context;
            if (AddressSpaceShort(kDriverRoom)) throw std::bad_alloc();
            return nullptr;
        }
        return new RenderingContext{context, threadsBefore};
    }

    // A context whose rasterizer lacks threads is left current nowhere and never destroyed
    // (destroying it would wait for those threads too); the program ends soon after.
    BOOL MakeCurrent(HDC dc, HGLRC context) override {
        if (context != nullptr && context->crippled) return 0;
        const BOOL made = Bind(dc, context);
        if (made && context != nullptr && !context->checked) {
            context->checked = true;
            if (RasterizerThreadsMissing(context->threadsBefore)) {
                context->crippled = true;
                Bind(nullptr, nullptr);
                throw std::system_error(EAGAIN, std::generic_category(), "the drawing's threads could not be started");
            }
        }
        return made;
    }

private:
    static BOOL Bind(HDC dc, HGLRC context) {
        if (dc == nullptr && context == nullptr) {
            Display* display = XDisplay();
            return display != nullptr && glXMakeCurrent(display, None, nullptr) ? 1 : 0;
        }
        if (dc == nullptr || context == nullptr || dc->window == nullptr || dc->window->canvas == nullptr) return 0;
        return context->context->SetCurrent(*dc->window->canvas) ? 1 : 0;
    }

public:
    BOOL DeleteContext(HGLRC context) override {
        if (context == nullptr) return 0;
        ForgetKeptPicture();
        if (!context->crippled) delete context->context;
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
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    // Where no bound applies, the rasterizer's own count (none on one core), set all the same,
    // so that the threads it should have started are known.
    int threads = CPU_COUNT(&cores) > 1 ? CPU_COUNT(&cores) : 0;
    if (const int bound = SoftwareRasterizerThreads(LargestMonitorPixels(), CPU_COUNT(&cores)); bound > 0)
        threads = bound;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

}  // namespace platform
