#include "app/main_app.h"

#include <malloc.h>

#include <new>
#include <string>

#include "app/frame_pacing.h"
#include "app/main_win.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/timing.h"
#include "platform/window.h"

namespace {

// The scheduled start of the frame being rendered, in tick-count milliseconds.
DWORD g_frameClock = 0;

// The threads that made the start ready (the driver, the sounds, the sky's pictures) allocated
// in heaps of their own, which the allocator keeps when what they decoded is freed on the main
// thread: given back once, after the first scene frame, inside the wait for the next one.
bool g_startHeapsReturned = false;

// How long a second copy waits for a copy that is still starting to show its window.
constexpr DWORD kStartingInstanceWait = 5000;  // ms
constexpr DWORD kStartingInstancePoll = 50;    // ms

// The window of a running copy that the stored class name leads to, or 0. A window of another
// program is not one: a stale or edited name must not keep the program from starting (the
// profile is put right once this copy's window is made).
platform::ForeignWindow RunningCopy() {
    const std::string className = platform::GetProfileString("mcInit", "mcClsName", "None");
    const platform::ForeignWindow window = platform::FindWindowByClass(className);
    return window != 0 && platform::IsThisProgramsWindow(window, CMainWin::kClassName) ? window : 0;
}

void TellAndRaise(platform::ForeignWindow window) {
    platform::MessageBoxAbove(window, "Application is already running...");
    if (window == 0) return;
    platform::SetForegroundWindow(window);
    if (platform::IsIconic(window)) platform::ShowWindow(window, platform::SW_RESTORE);
}

}  // namespace

BOOL CMainApp::IsFirstInstance() {
    if (const platform::ForeignWindow window = RunningCopy(); window != 0) {
        TellAndRaise(window);
        return 0;
    }
    // Two copies started together both find no window; the instance lock picks one. The other
    // waits a little for the winner's window, to bring it forward once it is there; should the
    // winner end before its window came up, the lock is free again and this copy starts.
    if (platform::AcquireInstanceLock()) return 1;
    platform::ForeignWindow window = 0;
    for (DWORD waited = 0; waited < kStartingInstanceWait && window == 0; waited += kStartingInstancePoll) {
        platform::Sleep(kStartingInstancePoll);
        window = RunningCopy();
        if (window == 0 && platform::AcquireInstanceLock()) return 1;
    }
    TellAndRaise(window);
    return 0;
}

BOOL CMainApp::InitInstance() {
    if (!IsFirstInstance()) {
        RefuseStart();  // status 0, however its box ends
        return 0;
    }
    auto* window = new (std::nothrow) CMainWin;
    if (window == nullptr) {
        SetExitCode(1);
        return 0;
    }
    m_pMainWnd = window;
    if (window->Init()) return 1;
    window->DestroyWindow();  // also deletes the object
    SetExitCode(1);
    return 0;
}

BOOL CMainApp::OnIdle(LONG /*count*/) {
    if (auto* window = static_cast<CMainWin*>(m_pMainWnd); window != nullptr) {
        window->m_scene.RenderFrame();
        if (!g_startHeapsReturned) {
            g_startHeapsReturned = true;
            malloc_trim(0);
        }
        PaceFrame();
    }
    return 1;
}

void CMainApp::OnRenderStill() {
    if (auto* window = static_cast<CMainWin*>(m_pMainWnd); window != nullptr) window->m_scene.RenderFrame();
}

void CMainApp::PaceFrame() { ::PaceFrame(g_frameClock); }
