#pragma once
// The OpenGL binding of a window: its drawing surface, pixel format, context and buffer swap.

#include "platform/types.h"

namespace platform {

// Request flags and pixel types (values as the classic descriptor has them).
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr unsigned char PFD_TYPE_RGBA = 0;

// What a surface must offer; fields not named by the caller stay zero.
struct PixelFormatRequest {
    unsigned short size = 40;
    unsigned short version = 1;
    DWORD flags = 0;
    unsigned char pixelType = PFD_TYPE_RGBA;
    unsigned char colorBits = 0;
    unsigned char accumBits = 0;
    unsigned char depthBits = 0;
    unsigned char stencilBits = 0;
    DWORD layerMask = 0;
};

// The binding in force; replaceable so that tests can make any step fail.
class GlBinding {
public:
    virtual ~GlBinding() = default;
    // The window's drawing surface; it lives as long as the window.
    virtual HDC GetDC(HWND window) = 0;
    // A positive format number that matches the request, or 0 when none does.
    virtual int ChoosePixelFormat(HDC dc, const PixelFormatRequest& request) = 0;
    // Gives the surface that format. A surface takes one format once.
    virtual BOOL SetPixelFormat(HDC dc, int format, const PixelFormatRequest& request) = 0;
    // A new rendering context for the surface, or null.
    virtual HGLRC CreateContext(HDC dc) = 0;
    // Makes the context current on this thread; (null, null) makes none current.
    virtual BOOL MakeCurrent(HDC dc, HGLRC context) = 0;
    virtual BOOL DeleteContext(HGLRC context) = 0;
    // Presents the back buffer.
    virtual BOOL SwapBuffers(HDC dc) = 0;
};

// The binding in force: the real one (GLX through the window's canvas) unless a test installed one.
GlBinding& Gl();
// nullptr restores the real binding. The binding is not owned.
void SetGlBindingForTesting(GlBinding* binding);

// The size of the part of the window's drawing surface that shows, in device pixels, as the X
// server has it now (the toolkit learns of a size the window manager gave the window only when
// its event loop runs); false before the surface exists.
bool GetSurfaceSize(HWND window, int* width, int* height);

// Bounds the threads of Mesa's software rasterizer, which otherwise starts one per core it may
// use, unless the user has set LP_NUM_THREADS. Call before anything of OpenGL starts, while the
// process has one thread: the rasterizer reads the bound when the first context is made, and
// hardware drivers never read it. The bound is the fewest threads that keep the frame slot in
// the largest window the program can show, maximized on the largest monitor of the display.
// Where the user has not set it, it is set in any case (to the rasterizer's own count where
// no bound applies), so that a context whose threads the system refused can be told: making
// it current then throws std::system_error, and it is never drawn with.
void BoundSoftwareRasterizerThreads();
// The bound for a largest monitor of that many pixels (0: unknown) and that many usable cores;
// 0 when the rasterizer's own count (one thread per core) is no more than it.
int SoftwareRasterizerThreads(long monitorPixels, int cores);

}  // namespace platform
