#pragma once
// Modal message boxes with an OK button, captioned with the application's name.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr UINT MB_OK = 0;
constexpr int IDOK = 1;

// Shows a modal box with the text and an OK button and waits until it is dismissed.
// The text is also written to standard error, so a terminal user (and the tests) can read it.
// The text is shown as Printable (line breaks kept).
int MessageBox(std::string_view text, UINT type = MB_OK);
// The same box, for another program's window (a running copy's, which a second start names):
// the window manager keeps it above that window, full screen or not, and gives it the keyboard.
// The window is a ForeignWindow of window.h; a null one gives MessageBox's box.
int MessageBoxAbove(std::uint64_t window, std::string_view text);

// Text from outside the program (its name, a path, DISPLAY, an address, a library's words) as a
// message may show it: control characters, C0 and C1 alike (a terminal's escape sequences among
// them), and bytes that are not UTF-8 (a lone 0x9b is the 8-bit escape) are shown as '?'. With
// keepLineBreaks, '\n' stays.
std::string Printable(std::string_view text, bool keepLineBreaks = false);

// The program's file name as messages on standard error begin with it, printable.
std::string ProgramShortName();

}  // namespace platform
