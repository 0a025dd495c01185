// A plain window with the About menu, for testing the About box by itself: the menu item
// opens the box over it, and each presentation the box asks of the rendering context is
// written to standard output.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cstdio>

#include "app/about_box.h"
#include "render/opengl.h"

// The box only ever presents the buffers of the context it was given.
BOOL COpenGL::SwapBuffers() {
    std::printf("SwapBuffers\n");
    std::fflush(stdout);
    return 1;
}

namespace {

// The program's own command number is past the ids the toolkit accepts for menu items.
constexpr int kAboutCommand = 1017;

class HostFrame : public wxFrame {
public:
    HostFrame() : wxFrame(nullptr, wxID_ANY, "About box host", wxDefaultPosition, wxSize(500, 400)) {
        auto* about = new wxMenu;
        about->Append(kAboutCommand, "&About");
        auto* bar = new wxMenuBar;
        bar->Append(about, "&About");
        SetMenuBar(bar);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                CAboutBox box(&m_gl);
                const int result = box.DoModal();
                std::printf("closed %d\n", result);
                std::fflush(stdout);
            },
            kAboutCommand);
    }

private:
    COpenGL m_gl;
};

class HostApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new HostFrame;
        frame->Show();
        std::printf("ready\n");
        std::fflush(stdout);
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(HostApp);

int main(int argc, char** argv) {
    // The program runs on X11 even where GTK would pick Wayland.
    setenv("GDK_BACKEND", "x11", 1);
    return wxEntry(argc, argv);
}
