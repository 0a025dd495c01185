#include "tests/glyphs/gl_test_context.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a display number it picks itself and returns ":N", or "" on failure.
std::string StartServer(pid_t& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

}  // namespace

GlTestContext::GlTestContext(int width, int height) {
    const std::string name = StartServer(m_server);
    if (name.empty()) return;
    m_display = XOpenDisplay(name.c_str());
    if (m_display == nullptr) return;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(m_display, DefaultScreen(m_display), attributes);
    if (visual == nullptr) return;
    const Window root = RootWindow(m_display, visual->screen);
    XSetWindowAttributes windowAttributes{};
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
        glXMakeCurrent(m_display, None, nullptr);
        if (m_context != nullptr) glXDestroyContext(m_display, m_context);
        if (m_window != 0) XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    if (m_server > 0) {
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }
}

void GlTestContext::MakeCurrent() { glXMakeCurrent(m_display, m_window, m_context); }
void GlTestContext::ReleaseCurrent() { glXMakeCurrent(m_display, None, nullptr); }
