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
    int threadsBefore = -1;  // the process's threads before it was made (-1: unknown)
    bool checked = false;    // its rasterizer's threads looked at, the first time it was made current
    bool crippled = false;   // they were missing: never made current or destroyed again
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

// The program's icons ("ICON" resources, every size that decodes) on one of the layer's top-level
// windows (the main frame, a dialog); false when none decodes.
bool SetToolkitWindowIcons(wxTopLevelWindow* window);
// The same icons for every window that sets none of its own (the toolkit's message boxes, whose
// window only exists while they run); false when none decodes.
bool SetDefaultWindowIcons();

// The picture drawn as the frame loop starts to wait (a menu, a dialog or a box opens), kept so
// that the canvas can show it again while the loop waits, when nothing else would repaint what
// they uncover.
// True while the frame loop waits (a modal loop runs).
bool FrameLoopWaits();
// While set, each frame presented is kept (the one drawn as a modal loop starts).
void KeepNextPicture(bool keep);
bool KeepingPicture();
// Copies the frame about to be presented; the frame's drawing state is left as it was.
void KeepPresentedPicture(const NativeWindow& window);
// Draws the kept picture over the whole canvas at its present size (the clear colour before any
// was kept), leaving the drawing state as it was.
void DrawKeptPicture(const NativeWindow& window);
// The canvas must be painted: while the frame loop waits, the kept picture is presented again.
void RepaintWhileWaiting(const NativeWindow& window);
// The rendering context goes, and the kept picture with it.
void ForgetKeptPicture();

// A box's frame offers to move and close it, no more (no minimise, maximise or resize). The
// toolkit's window must exist; it is realized if need be.
void OfferMoveAndCloseOnly(wxWindow* box);

// Re-applies the display count's cursor to the main window (after its client window changes).
void ApplyCursor();

}  // namespace platform
