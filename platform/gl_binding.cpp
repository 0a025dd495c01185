#include "platform/gl_binding.h"

#include <GL/glx.h>
#include <sched.h>

#include <cstdlib>
#include <string>

#include "platform/native_window.h"

namespace platform {
namespace {

// The island's paced frame needs only two: more threads cost more processor per frame for no
// earlier picture.
constexpr int kRasterizerThreads = 2;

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
    if (request.accumBits > 0) attributes.MinAcumRGBA(request.accumBits / 3, request.accumBits / 3, request.accumBits / 3, 0);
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
        delete context->context;
        delete context;
        return 1;
    }

    BOOL SwapBuffers(HDC dc) override {
        if (dc == nullptr || dc->window == nullptr || dc->window->canvas == nullptr) return 0;
        return dc->window->canvas->SwapBuffers() ? 1 : 0;
    }
};

RealBinding g_realBinding;
GlBinding* g_binding = &g_realBinding;

}  // namespace

GlBinding& Gl() { return *g_binding; }
void SetGlBindingForTesting(GlBinding* binding) { g_binding = binding != nullptr ? binding : &g_realBinding; }

void BoundSoftwareRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) <= kRasterizerThreads) return;
    setenv("LP_NUM_THREADS", std::to_string(kRasterizerThreads).c_str(), 0);
}

}  // namespace platform
