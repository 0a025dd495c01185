#pragma once
// COpenGL binds OpenGL to the main window: pixel format, context, projection, presentation,
// and the outline-font text used by the loading screen.

#include <string>

#include "platform/types.h"

// The outline-font display lists: list kFontListBase + code draws character code 0..254.
constexpr unsigned int kFontListBase = 1000;
constexpr int kFontGlyphCount = 255;

class COpenGL {
public:
    COpenGL() = default;
    COpenGL(const COpenGL&) = delete;
    COpenGL& operator=(const COpenGL&) = delete;

    // Throws CAppException (codes 2, 3, 6) on failure; TRUE otherwise.
    BOOL InitializeOpenGL(HWND window, int width, int height, int bits);
    BOOL SetupPixelFormat();
    // Viewport and 45-degree projection for a client size; a height of 0 counts as 1.
    BOOL Resize(int width, int height);
    // Presents the back buffer; returns the platform's result.
    BOOL SwapBuffers();
    // Releases the context; harmless when there is none.
    BOOL Release();
    // Draws text with the outline-font display lists 1000 + byte.
    BOOL Print(std::string text);

    HDC m_hDC = nullptr;
    HGLRC m_hRC = nullptr;
    int m_nBits = 0;
};

// Alpha test GL_GREATER reference when enabling; off otherwise (the reference is then ignored).
void SetAlphaTest(BOOL enable, float reference);
void SetCullFace(BOOL enable);
