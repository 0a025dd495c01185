#pragma once
// The program's own COpenGL presenting its frames in a GlxTestWindow, for tests and benchmarks.

#include "platform/gl_binding.h"
#include "render/opengl.h"
#include "tests/support/glx_test_window.h"

// Stands in for the platform's OpenGL binding so that the program's own COpenGL presents its
// frames in a GlxTestWindow; counts the frames presented. Installed while it lives.
class GlxPresenting : public platform::GlBinding {
public:
    explicit GlxPresenting(GlxTestWindow& window) : m_window(window) {
        platform::SetGlBindingForTesting(this);
        gl.m_hDC = reinterpret_cast<HDC>(&window);
    }
    ~GlxPresenting() override { platform::SetGlBindingForTesting(nullptr); }
    GlxPresenting(const GlxPresenting&) = delete;
    GlxPresenting& operator=(const GlxPresenting&) = delete;

    HDC GetDC(HWND) override { return gl.m_hDC; }
    int ChoosePixelFormat(HDC, const platform::PixelFormatRequest&) override { return 1; }
    BOOL SetPixelFormat(HDC, int, const platform::PixelFormatRequest&) override { return 1; }
    HGLRC CreateContext(HDC) override { return nullptr; }
    BOOL MakeCurrent(HDC, HGLRC) override { return 1; }
    BOOL DeleteContext(HGLRC) override { return 1; }
    BOOL SwapBuffers(HDC) override {
        m_window.Swap();
        ++presented;
        return 1;
    }

    COpenGL gl;  // the context object a scene presents through
    int presented = 0;

private:
    GlxTestWindow& m_window;
};
