#pragma once
// CMainApp: the program's entry object. It refuses a second copy, creates the main window and
// renders the scene from the idle time of the event loop, one frame every 28 ms.

#include "platform/application.h"
#include "platform/types.h"

class CMainApp : public platform::Application {
public:
    CMainApp() = default;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    void OnRenderStill() override;

    // FALSE when another copy runs (it has been told and brought forward).
    BOOL IsFirstInstance();
    // Waits out the rest of the present 28 ms frame slot.
    void PaceFrame();
};
