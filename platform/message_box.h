#pragma once
// Modal message boxes with an OK button, captioned with the application's name.

#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr UINT MB_OK = 0;
constexpr int IDOK = 1;

// Shows a modal box with the text and an OK button and waits until it is dismissed.
// The text is also written to standard error, so a terminal user (and the tests) can read it.
int MessageBox(std::string_view text, UINT type = MB_OK);

}  // namespace platform
