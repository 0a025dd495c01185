#pragma once
// Display modes of the screen the program runs on, through XRandR.

#include "platform/types.h"

namespace platform {

// Field bits of a mode change: only the fields named are changed, the others stay as the
// display chooses.
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

struct DisplayMode {
    DWORD fields = 0;          // which of the values below a change asks for
    DWORD bitsPerPixel = 0;    // colour depth of the screen
    DWORD width = 0;           // pixels
    DWORD height = 0;          // pixels
    DWORD frequency = 0;       // refresh rate, Hz (rounded)
};

// The mode in force now. False when the display offers no mode information.
[[nodiscard]] bool GetCurrentDisplayMode(DisplayMode* mode);
// Switches to a mode with the width and height asked for, keeping depth and refresh rate as
// close to the present ones as the display allows. The mode in force before the first change is
// remembered as the desktop mode. False when the display has no such mode or refuses it.
[[nodiscard]] bool ChangeDisplayMode(const DisplayMode& mode);
// Returns to the desktop mode; true when no change is in force.
[[nodiscard]] bool RestoreDesktopDisplayMode();

}  // namespace platform
