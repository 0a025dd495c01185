#pragma once
// A private X server (Xvfb) and a double-buffered GLX context on a small window, current on
// the calling thread, for tests that need real OpenGL. Each test process starts its own
// server, so tests may run in parallel.

#include <X11/Xlib.h>
#include <GL/glx.h>

#include "tests/glyphs/xvfb_server.h"

class GlTestContext {
public:
    // width, height: the window's size in pixels.
    GlTestContext(int width, int height);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    [[nodiscard]] bool Ok() const { return m_context != nullptr; }
    void MakeCurrent();
    // Releases the context, so that the thread has none.
    void ReleaseCurrent();

private:
    XvfbServer m_server;
    Display* m_display = nullptr;
    Window m_window = 0;
    GLXContext m_context = nullptr;
};
