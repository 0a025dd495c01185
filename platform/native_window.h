#pragma once
// Inside the platform layer only: what a window handle stands for, and the X display.

#include <X11/Xlib.h>

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "platform/types.h"

namespace platform {

class FrameWindow;

struct DeviceContext {
    NativeWindow* window = nullptr;
};

struct RenderingContext {
    wxGLContext* context = nullptr;
};

// The toolkit side of a FrameWindow: the frame, and the OpenGL canvas that fills its client
// area once a pixel format has been set.
struct NativeWindow {
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    DeviceContext dc;
    // The window that receives input and shows the cursor: the canvas once it exists.
    wxWindow* ClientWindow() const { return canvas != nullptr ? static_cast<wxWindow*>(canvas) : frame; }
};

// Creates the window's OpenGL canvas with the attributes; false when the toolkit refuses them
// or the window already has one.
bool CreateCanvas(NativeWindow* window, const wxGLAttributes& attributes);

// The X display GTK opened (never null once the toolkit runs).
Display* XDisplay();

// The main window, for the cursor and input services; null when there is none.
NativeWindow* CurrentNativeWindow();
void SetCurrentNativeWindow(NativeWindow* window);

// Keys held in the main window, fed by its key events; forgotten when it loses the focus.
void RecordKey(int virtualKey, bool down);
void ForgetKeys();
// The program's virtual-key code of a toolkit key code (0 for keys the program does not know).
int VirtualKeyOf(int toolkitKeyCode);

// The keyboard has gone to a window of another copy of this program (the box with which a second
// start says that this one runs).
bool FocusAtAnotherCopy();

// Re-applies the display count's cursor to the main window (after its client window changes).
void ApplyCursor();

}  // namespace platform
