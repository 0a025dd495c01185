#pragma once
// A double-buffered window (800 x 600 unless asked otherwise) with a compatibility OpenGL context,
// current on the calling thread, set up as the program's own context leaves it: viewport,
// 45-degree projection with near 4 and far 4000, identity model-view, white clear. On the X
// display in DISPLAY, or on a private Xvfb that lives as long as the window (tests that start
// their own server may run in parallel). Throws std::runtime_error when there is no display or
// context. For tests and benchmarks only; header only (see xvfb_server.h).

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"

class GlxTestWindow {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Where the window goes: the display in DISPLAY, or an Xvfb started for this window alone.
    enum class Server { kFromEnvironment, kPrivate };

    explicit GlxTestWindow(int width = kWidth, int height = kHeight, Server server = Server::kFromEnvironment)
        : m_width(width), m_height(height) {
        if (server == Server::kPrivate) {
            m_server = std::make_unique<XvfbServer>();
            if (m_server->DisplayName().empty()) throw std::runtime_error("Xvfb did not start");
        }
        m_display = XOpenDisplay(m_server ? m_server->DisplayName().c_str() : nullptr);
        if (m_display == nullptr) throw std::runtime_error("no X display");
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
                            8,        GLX_DEPTH_SIZE,   24,           None};
        XVisualInfo* visual = glXChooseVisual(m_display, DefaultScreen(m_display), attributes);
        if (visual == nullptr) throw std::runtime_error("no double-buffered visual with depth");
        const Window root = RootWindow(m_display, visual->screen);
        XSetWindowAttributes windowAttributes{};
        windowAttributes.colormap = XCreateColormap(m_display, root, visual->visual, AllocNone);
        windowAttributes.event_mask = StructureNotifyMask;
        m_window = XCreateWindow(m_display, root, 0, 0, width, height, 0, visual->depth, InputOutput, visual->visual,
                                 CWColormap | CWEventMask, &windowAttributes);
        XMapWindow(m_display, m_window);
        for (XEvent event;;) {
            XNextEvent(m_display, &event);
            if (event.type == MapNotify) break;
        }
        m_context = glXCreateContext(m_display, visual, nullptr, True);
        XFree(visual);
        if (m_context == nullptr || !glXMakeCurrent(m_display, m_window, m_context))
            throw std::runtime_error("no OpenGL context");
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(width) / height, 4.0, 4000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~GlxTestWindow() {
        glXMakeCurrent(m_display, None, nullptr);
        if (m_context != nullptr) glXDestroyContext(m_display, m_context);
        XDestroyWindow(m_display, m_window);
        // The display stays open until the process ends: closing the last one makes Mesa unload
        // its driver, and LeakSanitizer then cannot name (nor suppress) what the driver keeps.
        XFlush(m_display);
    }
    GlxTestWindow(const GlxTestWindow&) = delete;
    GlxTestWindow& operator=(const GlxTestWindow&) = delete;

    void Swap() { glXSwapBuffers(m_display, m_window); }
    void MakeCurrent() { glXMakeCurrent(m_display, m_window, m_context); }
    // Releases the context, so that the thread has none.
    void ReleaseCurrent() { glXMakeCurrent(m_display, None, nullptr); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The back buffer's pixels from the lower left corner, RGB, bottom row first.
    static std::vector<unsigned char> ReadBack(int width = kWidth, int height = kHeight) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Writes pixels from ReadBack as a binary PPM, top row first.
    static void SavePpm(const std::string& path, const std::vector<unsigned char>& pixels, int width = kWidth,
                        int height = kHeight) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int row = height - 1; row >= 0; --row)
            out.write(reinterpret_cast<const char*>(pixels.data()) + static_cast<std::size_t>(row) * width * 3,
                      width * 3);
    }

private:
    std::unique_ptr<XvfbServer> m_server;  // first made, last gone: the connection below outlives it unused
    int m_width;
    int m_height;
    Display* m_display = nullptr;
    Window m_window = 0;
    GLXContext m_context = nullptr;
};
