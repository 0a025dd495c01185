#pragma once
// The few plain types the program's own code shares with the platform layer.
// They are ours: opaque handles whose insides only platform/ knows.

#include <cstdint>

using BOOL = int;  // a flag or result that holds 0 or 1
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;

namespace platform {
struct NativeWindow;      // the main window as the platform layer holds it
struct DeviceContext;     // a window's drawing surface for OpenGL
struct RenderingContext;  // an OpenGL context

struct POINT {
    int x = 0;
    int y = 0;
};
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
}  // namespace platform

using HWND = platform::NativeWindow*;
using HDC = platform::DeviceContext*;
using HGLRC = platform::RenderingContext*;
