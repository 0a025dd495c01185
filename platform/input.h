#pragma once
// Input services the camera polls each frame: key state, cursor position, client area.

#include "platform/types.h"

namespace platform {

// Virtual-key codes of the keys the program polls.
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;

// Polled input, replaceable so that tests can script keys and the cursor.
class InputService {
public:
    virtual ~InputService() = default;
    // Bit 0x80 is set while the key is held down in our window (not in other programs).
    virtual short GetKeyState(int virtualKey) = 0;
    // All positions and sizes here are device pixels (see window.h).
    // The cursor's position on the screen.
    virtual BOOL GetCursorPos(POINT* point) = 0;
    virtual BOOL SetCursorPos(int x, int y) = 0;
    // The client area of a window, origin at its top-left corner.
    virtual BOOL GetClientRect(HWND window, RECT* rect) = 0;
    // Turns a point in a window's client coordinates into screen coordinates.
    virtual BOOL ClientToScreen(HWND window, POINT* point) = 0;
    // Device pixels per logical pixel of the window, times 96 (window.h's GetDpiForWindow).
    virtual UINT GetDpiForWindow(HWND /*window*/) { return 96; }
};

// The service in force: the real one unless a test has installed its own.
InputService& Input();
// nullptr restores the real service.
void SetInputForTesting(InputService* service);

}  // namespace platform
