#include "platform/application.h"

#include <X11/Xlib.h>
#include <execinfo.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/resource.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/gl_binding.h"
#include "platform/gl_preload.h"
#include "platform/message_box.h"
#include "platform/native_window.h"
#include "platform/system_limits.h"
#include "platform/window.h"

namespace platform {
namespace {

Application* g_app = nullptr;
int g_modalDepth = 0;              // dialogs running modally plus menus open
bool g_toolkitUp = false;          // the toolkit started and called OnInit
bool g_started = false;            // InitInstance said yes and the event loop ran
bool g_unhandled = false;          // an exception reached the toolkit: the program ends as failed
int g_endSignal = 0;               // the first of SIGTERM, SIGHUP, SIGINT received (0: none)
std::vector<wxDialog*> g_dialogs;  // the dialogs running modally, innermost last

// The frame the canvas shows while the loop waits: drawn as the first modal loop starts, once
// the program runs (during start-up there is no scene to draw).
void RenderStill() {
    if (g_modalDepth > 0 || !g_started || g_app == nullptr || g_app->m_pMainWnd == nullptr) return;
    KeepNextPicture(true);
    g_app->OnRenderStill();
    KeepNextPicture(false);
}

// Counts the dialogs that run their own event loop: the toolkit keeps sending idle events
// inside them, and no frame may be rendered then. Once the session ends, no new one is shown.
class ModalDialogCounter final : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (g_endSignal != 0) return wxID_CANCEL;
        RenderStill();
        ++g_modalDepth;
        g_dialogs.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (g_modalDepth > 0) --g_modalDepth;
        g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), dialog), g_dialogs.end());
        wxWakeUpIdle();
    }
};

void EndDialog(wxDialog* dialog) {
    // A message box is the toolkit's native dialog, which runs a loop of its own.
    GtkWidget* widget = dialog->GetHandle();
    if (widget != nullptr && GTK_IS_DIALOG(widget)) {
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    } else if (dialog->IsModal()) {
        dialog->EndModal(wxID_CANCEL);
    }
}

// Closes the main window the ordinary way once the session has ended and no dialog runs: a
// dialog's loop must have returned first, or the window would be destroyed under it.
void FinishSessionEnd() {
    if (g_endSignal == 0 || !g_started || !g_dialogs.empty()) return;
    if (g_app != nullptr && g_app->m_pMainWnd != nullptr) g_app->m_pMainWnd->OnQueryEndSession();
}

// The end of the session (and Ctrl+C in a terminal). Runs from whichever event loop runs, a
// dialog's included, not from the signal context: each open dialog is ended, then the main
// window closes, so that a changed display mode is put back.
gboolean OnEndSignal(gpointer number) {
    if (g_endSignal == 0) g_endSignal = GPOINTER_TO_INT(number);
    for (auto dialog = g_dialogs.rbegin(); dialog != g_dialogs.rend(); ++dialog) EndDialog(*dialog);
    FinishSessionEnd();
    if (wxTheApp != nullptr) wxWakeUpIdle();
    return G_SOURCE_CONTINUE;
}

void WatchEndSignals() {
    static bool watched = false;
    if (watched) return;
    watched = true;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(number, OnEndSignal, GINT_TO_POINTER(number));
}

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    // The distribution's toolkit build shows a dialog for a failed assertion; a program that
    // must run unattended says it on standard error instead.
    const auto shown = [](const wxString& text) { return Printable(static_cast<const char*>(text.utf8_str())); };
    std::fprintf(stderr, "wx assertion %s failed in %s (%s:%d): %s\n", shown(cond).c_str(), shown(func).c_str(),
                 shown(file).c_str(), line, shown(msg).c_str());
}

// How long after the program lost the keyboard it looks where the keyboard went.
constexpr guint kDeactivationDelayMs = 300;

class ToolkitApp final : public wxApp {
public:
    explicit ToolkitApp(Application& app) : m_app(app) {}

    bool OnInit() override {
        // The base class would parse a command line; this program takes none.
        g_toolkitUp = true;
        SetAppName(wxString::FromUTF8(m_app.AppName().c_str()));
        // Every window and box shows the program's icon, those made by the toolkit included.
        SetDefaultWindowIcons();
        m_modalCounter.Register();
        Bind(wxEVT_IDLE, &ToolkitApp::OnIdleEvent, this);
        Bind(wxEVT_ACTIVATE_APP, &ToolkitApp::OnActivateAppEvent, this);
        Bind(wxEVT_QUERY_END_SESSION, &ToolkitApp::OnQueryEndSessionEvent, this);
        g_started = m_app.InitInstance() != 0;
        if (g_started && g_endSignal != 0) {
            // The session ended while a start-up box was open: the program does not start.
            if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->OnQueryEndSession();
            g_started = false;
        }
        return g_started;
    }

    int OnExit() override {
        CancelDeactivation();
        m_modalCounter.Unregister();
        return 0;
    }

    // The last resort for an exception that nothing else caught: the program says what it was
    // and ends with a failure status, never as if it had succeeded.
    void OnUnhandledException() override {
        g_unhandled = true;
        std::string what = "an unexpected error";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "%s: ended by an unexpected error: %s\n", m_app.AppName().c_str(),
                     Printable(what).c_str());
    }

private:
    void OnIdleEvent(wxIdleEvent& event) {
        FinishSessionEnd();
        if (g_modalDepth > 0) return;  // picture stands still; the hooks wake us when it ends
        if (m_app.OnIdle(m_idleCount++) != 0) event.RequestMore();
    }

    void OnActivateAppEvent(wxActivateEvent& event) {
        event.Skip();
        CancelDeactivation();
        if (event.GetActive()) {
            if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->OnActivateApp(1, 0);
            return;
        }
        // A second copy's box takes the keyboard only to say that this copy runs, and gives it
        // back: this copy stays as it is (in full screen, say) meanwhile. On its way there the
        // keyboard may pass the window manager's own windows first: where it went is read a
        // moment later.
        m_deactivation = g_timeout_add(kDeactivationDelayMs, &ToolkitApp::Deactivate, this);
    }

    static gboolean Deactivate(gpointer data) {
        auto* self = static_cast<ToolkitApp*>(data);
        self->m_deactivation = 0;
        if (!self->IsActive() && !FocusAtAnotherCopy() && self->m_app.m_pMainWnd != nullptr)
            self->m_app.m_pMainWnd->OnActivateApp(0, 0);
        return G_SOURCE_REMOVE;
    }

    void CancelDeactivation() {
        if (m_deactivation != 0) g_source_remove(m_deactivation);
        m_deactivation = 0;
    }

    void OnQueryEndSessionEvent(wxCloseEvent& event) {
        if (m_app.m_pMainWnd != nullptr && m_app.m_pMainWnd->OnQueryEndSession() == 0 && event.CanVeto()) {
            event.Veto();
        }
    }

    Application& m_app;
    ModalDialogCounter m_modalCounter;
    LONG m_idleCount = 0;
    guint m_deactivation = 0;  // the deferred deactivation's source
};

// Less room than this in the address space (ulimit -v) and the toolkit, fontconfig or the
// OpenGL driver would crash or abort part-way through start-up, each in its own way: the program
// says so and ends before it starts them.
constexpr std::size_t kStartRoom = std::size_t{512} << 20;

// Fontconfig and the toolkit recurse deeply on the main thread and their own: with a stack
// limit far below the usual 8 MiB (ulimit -s 64) they overflow it. The limit is raised as far
// as the hard limit lets, and new threads get as much; below kLeastStack the program ends.
constexpr rlim_t kUsualStack = rlim_t{8} << 20;
constexpr rlim_t kLeastStack = rlim_t{1} << 20;

bool EnoughStack() {
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= kUsualStack)
        return true;
    stack.rlim_cur = stack.rlim_max == RLIM_INFINITY ? kUsualStack : std::min(kUsualStack, stack.rlim_max);
    if (stack.rlim_cur < kLeastStack || setrlimit(RLIMIT_STACK, &stack) != 0) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstacksize(&attributes, stack.rlim_cur) == 0) pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
    return true;
}

std::string ShortName(const char* path) {
    std::string name = path != nullptr ? path : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // It goes into messages on a terminal: no control bytes (escape sequences) in it.
    name = Printable(name);
    return name.empty() ? std::string("palmcrest") : name;
}

}  // namespace

Application::Application() : m_appName(ShortName(program_invocation_name)) { g_app = this; }

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* GetApplication() { return g_app; }

bool Application::InModalLoop() const { return g_modalDepth > 0; }

void EnterMenuLoop() {
    RenderStill();
    ++g_modalDepth;
}

void LeaveMenuLoop() {
    if (g_modalDepth > 0) --g_modalDepth;
    wxWakeUpIdle();
}

int Application::Run(int argc, char** argv) {
    if (argc > 0 && argv != nullptr) m_appName = ShortName(argv[0]);
    // The program warps the pointer, looks for another program's window and switches display
    // modes: all of it is X11, so GTK must not pick Wayland.
    setenv("GDK_BACKEND", "x11", 1);
    if (!EnoughStack()) {
        std::fprintf(stderr, "%s: The program could not start: the stack limit (ulimit -s) is too small.\n",
                     m_appName.c_str());
        return 1;
    }
    // GLib aborts when the system refuses it one of its first threads; a user already at the
    // limit of processes (ulimit -u) is told so instead.
    if (ThreadsRefused()) {
        std::fprintf(stderr, "%s: The program could not start: the system refused it a new thread.\n",
                     m_appName.c_str());
        return 1;
    }
    if (AddressSpaceShort(kStartRoom)) {
        std::fprintf(stderr, "%s: The program could not start: not enough memory.\n", m_appName.c_str());
        return 1;
    }
    // The C library loads the unwinder the first time a thread ends or a backtrace is taken, and
    // aborts when it cannot ("libgcc_s.so.1 must be installed"), as when memory has run out by
    // then: it is loaded now, once and for the whole run.
    void* frame[1];
    backtrace(frame, 1);
    BoundSoftwareRasterizerThreads();
    WatchEndSignals();

    // GTK would abort with a message of its own; say plainly what is missing instead.
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"; set DISPLAY to a running X server.\n",
                     m_appName.c_str(), Printable(name != nullptr ? name : "").c_str());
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
    g_unhandled = false;
    const int status = wxEntry(toolkitArgc, argv);
    AwaitGlDriver();  // a start that failed before the context may have left the driver loading
    // wxEntry has deleted the toolkit's application object.
    if (!g_toolkitUp) {
        std::fprintf(stderr, "%s: the user interface toolkit could not start on display \"%s\".\n", m_appName.c_str(),
                     Printable(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "").c_str());
        return 1;
    }
    if (g_unhandled) return 1;
    if (!g_started) return g_endSignal != 0 && !m_refused ? 128 + g_endSignal : m_exitCode;
    return status == 0 ? 0 : 1;
}

}  // namespace platform
