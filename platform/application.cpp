#include "platform/application.h"

#include <X11/Xlib.h>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/native_window.h"
#include "platform/window.h"

namespace platform {
namespace {

Application* g_app = nullptr;
int g_modalDepth = 0;  // dialogs running modally plus menus open
bool g_toolkitUp = false;  // the toolkit started and called OnInit
bool g_started = false;    // InitInstance said yes and the event loop ran

// Counts the dialogs that run their own event loop: the toolkit keeps sending idle events
// inside them, and no frame may be rendered then.
class ModalDialogCounter final : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override {
        ++g_modalDepth;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (g_modalDepth > 0) --g_modalDepth;
        wxWakeUpIdle();
    }
};

void OnSessionEnd(int) {
    // Runs from the event loop, not from the signal context.
    if (g_app != nullptr && g_app->m_pMainWnd != nullptr) g_app->m_pMainWnd->OnQueryEndSession();
}

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    // The distribution's toolkit build shows a dialog for a failed assertion; a program that
    // must run unattended says it on standard error instead.
    std::fprintf(stderr, "wx assertion %s failed in %s (%s:%d): %s\n", static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(msg.utf8_str()));
}

class ToolkitApp final : public wxApp {
public:
    explicit ToolkitApp(Application& app) : m_app(app) {}

    bool OnInit() override {
        // The base class would parse a command line; this program takes none.
        g_toolkitUp = true;
        SetAppName(wxString::FromUTF8(m_app.AppName().c_str()));
        m_modalCounter.Register();
        Bind(wxEVT_IDLE, &ToolkitApp::OnIdleEvent, this);
        Bind(wxEVT_ACTIVATE_APP, &ToolkitApp::OnActivateAppEvent, this);
        Bind(wxEVT_QUERY_END_SESSION, &ToolkitApp::OnQueryEndSessionEvent, this);
        // The end of the session (and Ctrl+C in a terminal) closes the window the ordinary way,
        // so that a changed display mode is put back.
        SetSignalHandler(SIGTERM, OnSessionEnd);
        SetSignalHandler(SIGHUP, OnSessionEnd);
        SetSignalHandler(SIGINT, OnSessionEnd);
        g_started = m_app.InitInstance() != 0;
        return g_started;
    }

    int OnExit() override {
        m_modalCounter.Unregister();
        return 0;
    }

private:
    void OnIdleEvent(wxIdleEvent& event) {
        if (g_modalDepth > 0) return;  // picture stands still; the hooks wake us when it ends
        if (m_app.OnIdle(m_idleCount++) != 0) event.RequestMore();
    }

    void OnActivateAppEvent(wxActivateEvent& event) {
        if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->OnActivateApp(event.GetActive() ? 1 : 0, 0);
        event.Skip();
    }

    void OnQueryEndSessionEvent(wxCloseEvent& event) {
        if (m_app.m_pMainWnd != nullptr && m_app.m_pMainWnd->OnQueryEndSession() == 0 && event.CanVeto()) {
            event.Veto();
        }
    }

    Application& m_app;
    ModalDialogCounter m_modalCounter;
    LONG m_idleCount = 0;
};

std::string ShortName(const char* path) {
    std::string name = path != nullptr ? path : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name.empty() ? std::string("palmcrest") : name;
}

}  // namespace

Application::Application() : m_appName(ShortName(program_invocation_name)) { g_app = this; }

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* GetApplication() { return g_app; }

bool Application::InModalLoop() const { return g_modalDepth > 0; }

void EnterMenuLoop() { ++g_modalDepth; }

void LeaveMenuLoop() {
    if (g_modalDepth > 0) --g_modalDepth;
    wxWakeUpIdle();
}

int Application::Run(int argc, char** argv) {
    if (argc > 0 && argv != nullptr) m_appName = ShortName(argv[0]);
    // The program warps the pointer, looks for another program's window and switches display
    // modes: all of it is X11, so GTK must not pick Wayland.
    setenv("GDK_BACKEND", "x11", 1);

    // GTK would abort with a message of its own; say plainly what is missing instead.
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"; set DISPLAY to a running X server.\n",
                     m_appName.c_str(), name != nullptr ? name : "");
        return 1;
    }
    XCloseDisplay(probe);

    // Toolkit messages and failed toolkit assertions go to standard error, never to a dialog:
    // a dialog cannot be shown when the toolkit itself failed to start.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(PrintAssert);
    auto* toolkit = new ToolkitApp(*this);  // owned by the toolkit from here on
    wxApp::SetInstance(toolkit);
    int toolkitArgc = argc;
    g_started = false;
    g_toolkitUp = false;
    const int status = wxEntry(toolkitArgc, argv);
    // wxEntry has deleted the toolkit's application object.
    if (!g_toolkitUp) {
        std::fprintf(stderr, "%s: the user interface toolkit could not start on display \"%s\".\n", m_appName.c_str(),
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
        return 1;
    }
    if (!g_started) return m_exitCode;
    return status == 0 ? 0 : 1;
}

}  // namespace platform
