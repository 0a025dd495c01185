/*
 * Connects to the private X server, creates a window whose visual suits a double-buffered GLX
 * context, and makes that context current. Construction stops at the first step that fails and
 * leaves the context null, which Ok reports. The destructor releases the context and the window if
 * they were made.
 */
#include "tests/glyphs/gl_test_context.h"

GlTestContext::GlTestContext(int width, int height) {
    if (m_server.DisplayName().empty()) return;
    m_display = XOpenDisplay(m_server.DisplayName().c_str());
    if (m_display == nullptr) return;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(m_display, DefaultScreen(m_display), attributes);
    if (visual == nullptr) return;
    const Window root = RootWindow(m_display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    // The chosen visual may differ from the root window's, and a window needs a colormap of its
    // own visual, or its creation fails with BadMatch.
    windowAttributes.colormap = XCreateColormap(m_display, root, visual->visual, AllocNone);
    m_window = XCreateWindow(m_display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             visual->depth, InputOutput, visual->visual, CWColormap, &windowAttributes);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    m_context = glXCreateContext(m_display, visual, nullptr, True);
    XFree(visual);
    if (m_context != nullptr) MakeCurrent();
}

GlTestContext::~GlTestContext() {
    if (m_display != nullptr) {
        // A context that is still current would not be destroyed until it is released.
        glXMakeCurrent(m_display, None, nullptr);
        if (m_context != nullptr) glXDestroyContext(m_display, m_context);
        if (m_window != 0) XDestroyWindow(m_display, m_window);
        // The connection stays open until the process ends: closing it unloads the GL driver,
        // whose own lasting allocations the leak checker could then no longer attribute.
        XSync(m_display, False);
    }
}

void GlTestContext::MakeCurrent() { glXMakeCurrent(m_display, m_window, m_context); }
void GlTestContext::ReleaseCurrent() { glXMakeCurrent(m_display, None, nullptr); }
