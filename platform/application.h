#pragma once
// The application base: start-up, the event loop with its idle hook, and the detection of
// modal loops (dialogs, open menus) during which no idle processing is done.

#include <string>

#include "platform/types.h"

namespace platform {

class FrameWindow;

// The program's application object derives from this and overrides InitInstance and OnIdle.
// One instance exists; Run drives the whole program.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Called once before the event loop. FALSE ends the program with ExitCode().
    virtual BOOL InitInstance() = 0;
    // Called whenever no event is pending (and no modal loop runs); TRUE asks to be called again.
    virtual BOOL OnIdle(LONG count) = 0;
    // Called once the program runs, as a modal loop (a dialog, a box, a menu) starts: draws and
    // presents one frame, unpaced. The canvas shows that picture again whenever it must be
    // repainted while the loop waits.
    virtual void OnRenderStill() {}

    // Forces X11 under GTK, starts the toolkit, calls InitInstance and runs the event loop until
    // the main window is gone. Returns the process's exit status. Without an X display it writes
    // a message to standard error and returns 1.
    // SIGTERM, SIGHUP and SIGINT end the session: an open dialog, box or menu is ended, then the
    // main window closes as by OnQueryEndSession. Before start-up is complete, the program ends
    // with status 128 + the signal's number instead, unless the start was refused (RefuseStart).
    int Run(int argc, char** argv);

    // The executable's file name: the caption of every message box.
    const std::string& AppName() const { return m_appName; }
    // The status Run returns when InitInstance fails (0 unless set).
    void SetExitCode(int code) { m_exitCode = code; }
    int ExitCode() const { return m_exitCode; }
    // InitInstance refuses to start because another copy runs: Run returns ExitCode() even when
    // one of the session's signals ended the box on the way, since the copy was refused either way.
    void RefuseStart() { m_refused = true; }
    // True while a modal dialog runs or a menu is open.
    bool InModalLoop() const;

    // The main window; cleared when that window is destroyed.
    FrameWindow* m_pMainWnd = nullptr;

private:
    std::string m_appName;
    int m_exitCode = 0;
    bool m_refused = false;
};

// The one application object (null before it is constructed).
Application* GetApplication();

// Called by the layer's windows around a menu being open.
void EnterMenuLoop();
void LeaveMenuLoop();

}  // namespace platform
