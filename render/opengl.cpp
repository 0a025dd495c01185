/*
 * Sets up the window's OpenGL context, projection and text output, with window-system calls going
 * through platform::Gl(). InitializeOpenGL stores the depth and device context that
 * SetupPixelFormat reads, then creates the rendering context, makes it current and calls Resize.
 * Failures along that path are thrown as heap-allocated CAppException pointers. The two free
 * functions at the end switch GL state through the render state's record, not directly.
 */
#include "render/opengl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/app_exception.h"
#include "platform/gl_binding.h"
#include "render/render_state.h"

namespace {

// Fixed line numbers of the throw sites, as the messages show them.
constexpr int kLineCreateContext = 25;
constexpr int kLineMakeCurrent = 30;
constexpr int kLineChoosePixelFormat = 84;
constexpr int kLineSetPixelFormat = 90;

constexpr double kFieldOfView = 45.0;  // degrees, vertical
// Geometry nearer than 4 units or beyond 4000 is clipped. Depth precision depends mostly on the
// near plane, so lowering it costs far more than raising the far one.
constexpr double kNearPlane = 4.0;     // scene units
constexpr double kFarPlane = 4000.0;

// The same bit count is asked for colour and depth: 32 requests 32 of each.
platform::PixelFormatRequest Request(int bits) {
    platform::PixelFormatRequest request;
    request.size = 40;
    request.version = 1;
    request.flags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER;
    request.pixelType = platform::PFD_TYPE_RGBA;
    request.colorBits = static_cast<unsigned char>(bits);
    request.accumBits = 0;
    request.depthBits = static_cast<unsigned char>(bits);
    request.stencilBits = 0;
    request.layerMask = 0;
    return request;
}

}  // namespace

BOOL COpenGL::InitializeOpenGL(HWND window, int width, int height, int bits) {
    m_nBits = bits;
    m_hDC = platform::Gl().GetDC(window);
    // Must precede CreateContext, since a context takes its pixel format from the device context.
    SetupPixelFormat();
    m_hRC = platform::Gl().CreateContext(m_hDC);
    if (m_hRC == nullptr) throw new CAppException(ERR_OPENGL_INIT, "COpenGL::InitializeOpenGL", kLineCreateContext);
    if (!platform::Gl().MakeCurrent(m_hDC, m_hRC)) {
        throw new CAppException(ERR_OPENGL_INIT, "COpenGL::InitializeOpenGL", kLineMakeCurrent);
    }
    // The first GL calls come here, because they need a current context.
    Resize(width, height);
    // 255 is far above 1.0; OpenGL clamps each component, so this is plain white.
    glClearColor(255.0f, 255.0f, 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return 1;
}

BOOL COpenGL::SetupPixelFormat() {
    const platform::PixelFormatRequest request = Request(m_nBits);
    const int format = platform::Gl().ChoosePixelFormat(m_hDC, request);
    if (format == 0)
        throw new CAppException(ERR_CHOOSE_PIXEL_FORMAT, "COpenGL::SetupPixelFormat", kLineChoosePixelFormat);
    if (!platform::Gl().SetPixelFormat(m_hDC, format, request)) {
        throw new CAppException(ERR_SET_PIXEL_FORMAT, "COpenGL::SetupPixelFormat", kLineSetPixelFormat);
    }
    return 1;
}

BOOL COpenGL::Resize(int width, int height) {
    if (height == 0) height = 1;  // a minimized window: keep the aspect ratio finite
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(width) / static_cast<double>(height), kNearPlane, kFarPlane);
    // Leaves the model-view matrix selected and reset to identity, so a camera view set earlier
    // must be loaded again after a resize.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return 1;
}

BOOL COpenGL::SwapBuffers() { return platform::Gl().SwapBuffers(m_hDC); }

BOOL COpenGL::Release() {
    if (m_hRC != nullptr) {
        // The context is unbound before it is deleted; clearing the handle makes a second call do
        // nothing.
        platform::Gl().MakeCurrent(nullptr, nullptr);
        platform::Gl().DeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    return 1;
}

BOOL COpenGL::Print(std::string text) {
    // Each byte is added to the base, so "A" (65) calls list 1065.
    glListBase(kFontListBase);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    return 1;
}

void SetAlphaTest(BOOL enable, float reference) {
    // The comparison is strict: with reference 0.5, a fragment of alpha exactly 0.5 is dropped.
    if (enable) tool::RenderState::AlphaFunction(GL_GREATER, reference);
    tool::RenderState::Enable(GL_ALPHA_TEST, enable != 0);
}

void SetCullFace(BOOL enable) { tool::RenderState::Enable(GL_CULL_FACE, enable != 0); }
