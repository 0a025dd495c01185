/*
 * Reaches the X connection through GDK's default display and keeps one process-wide window
 * pointer, null until set, without owning it.
 */
#include <gdk/gdkx.h>

#include "platform/native_window.h"

namespace platform {
namespace {
NativeWindow* g_currentWindow = nullptr;
}  // namespace

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

NativeWindow* CurrentNativeWindow() { return g_currentWindow; }
void SetCurrentNativeWindow(NativeWindow* window) { g_currentWindow = window; }

}  // namespace platform
