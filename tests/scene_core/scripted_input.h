#pragma once
// A scripted stand-in for the polled input: held keys, the cursor and a client area placed on
// the screen; it records where the cursor was moved.

#include <set>
#include <vector>

#include "platform/input.h"

class ScriptedInput : public platform::InputService {
public:
    ScriptedInput() { platform::SetInputForTesting(this); }
    ~ScriptedInput() override { platform::SetInputForTesting(nullptr); }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    short GetKeyState(int virtualKey) override { return held.count(virtualKey) ? short(0xff80) : short(0); }
    BOOL GetCursorPos(platform::POINT* point) override {
        *point = cursor;
        return 1;
    }
    BOOL SetCursorPos(int x, int y) override {
        cursorMoves.push_back({x, y});
        cursor = {x, y};
        return 1;
    }
    BOOL GetClientRect(HWND, platform::RECT* rect) override {
        *rect = {0, 0, 800, 600};
        return 1;
    }
    BOOL ClientToScreen(HWND, platform::POINT* point) override {
        point->x += clientOrigin.x;
        point->y += clientOrigin.y;
        return 1;
    }
    UINT GetDpiForWindow(HWND) override { return dpi; }

    std::set<int> held;
    platform::POINT cursor{0, 0};
    platform::POINT clientOrigin{100, 50};
    UINT dpi = 96;  // 192 on a desktop scaled by 2
    std::vector<platform::POINT> cursorMoves;
};
