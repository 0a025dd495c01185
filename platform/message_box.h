#pragma once
// Modal message boxes with an OK button, captioned with the application's name.

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr UINT MB_OK = 0;
constexpr int IDOK = 1;

// Shows a modal box with the text and an OK button and waits until it is dismissed.
// The text is also written to standard error, so a terminal user (and the tests) can read it.
int MessageBox(std::string_view text, UINT type = MB_OK);
// The same box, for another program's window (a running copy's, which a second start names):
// the window manager keeps it above that window, full screen or not, and gives it the keyboard.
// The window is a ForeignWindow of window.h; a null one gives MessageBox's box.
int MessageBoxAbove(std::uint64_t window, std::string_view text);

}  // namespace platform
