#pragma once
// Display modes of the outputs the program runs on, through XRandR, and the watch that puts a
// switched output back when the program ends without doing so itself.

#include <optional>
#include <span>

#include "platform/types.h"

namespace platform {

// Field bits of a mode change: only the fields named are changed, the others stay as the
// display chooses.
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

struct DisplayMode {
    DWORD fields = 0;        // which of the values below a change asks for
    DWORD bitsPerPixel = 0;  // colour depth of the screen
    DWORD width = 0;         // device pixels
    DWORD height = 0;        // device pixels
    DWORD frequency = 0;     // refresh rate, Hz (rounded)
};

// Every call below acts on one output: the one under the window's centre, or for a null window
// (or one on no output) the primary output, or the first lit one.

// The mode in force now. False when the display offers no mode information.
[[nodiscard]] bool GetCurrentDisplayMode(DisplayMode* mode, HWND window = nullptr);
// Switches the output to a mode with the width and height asked for, keeping depth and refresh
// rate as close to the present ones as the display allows; the other outputs keep their modes
// and places. The output's configuration before the first change is remembered as its desktop
// mode, and the display-mode watch is started before that change. False when the output has no
// such mode or the display refuses it; nothing has changed then.
[[nodiscard]] bool ChangeDisplayMode(const DisplayMode& mode, HWND window = nullptr);
// Returns the switched output to its desktop mode; true when no change is in force. An output
// the user has set to another mode meanwhile is left as the user set it.
[[nodiscard]] bool RestoreDesktopDisplayMode();
// Where the output of the window lies, in the toolkit's (logical) screen pixels: where a window
// that covers it goes. False when it cannot be read.
[[nodiscard]] bool GetDisplayModeArea(HWND window, RECT* area);

// How many outputs are lit (0 when the display offers no mode information).
[[nodiscard]] int CountLitOutputs();

// An output's place on the screen, in device pixels.
struct OutputArea {
    RECT rect;
    bool primary = false;
};
// The index of the output that holds the point: the one with it inside, else the primary one,
// else the first; -1 when there is none.
[[nodiscard]] int OutputAt(std::span<const OutputArea> outputs, POINT point);

// The display-mode watch is this program started again with this one argument (the program's
// main hands it over before anything else): it holds what the switched output showed, and puts
// it back within moments of the program's end, however the program ended, unless the program
// put it back itself or the user changed it meanwhile.
inline constexpr const char* kDisplayModeWatchArgument = "--display-mode-watch";
// The watch's own run and its exit status; nothing when this process was not started as the
// watch (the program hands the watch its end of a socket, which a hand-typed start lacks).
[[nodiscard]] std::optional<int> RunDisplayModeWatch();

}  // namespace platform
