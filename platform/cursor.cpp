/*
 * Keeps a signed display count and shows its sign as a blank or arrow cursor on the frame and
 * canvas. Hides nest: two of them give -2, and two shows undo them.
 */
#include "platform/cursor.h"

#include <wx/cursor.h>

#include "platform/native_window.h"

namespace platform {
namespace {
int g_displayCount = 0;
}  // namespace

void ApplyCursor() {
    NativeWindow* window = CurrentNativeWindow();
    if (window == nullptr) return;
    const wxCursor cursor = g_displayCount < 0 ? wxCursor(wxCURSOR_BLANK) : wxCursor(wxCURSOR_ARROW);
    window->frame->SetCursor(cursor);
    if (window->canvas != nullptr) window->canvas->SetCursor(cursor);
}

int ShowCursor(BOOL show) {
    g_displayCount += show ? 1 : -1;
    ApplyCursor();
    return g_displayCount;
}

}  // namespace platform
