#pragma once
// The program's icon on its windows: the "ICON" resources, PNG images of several sizes, from
// which the desktop picks the size it shows (title bar, task switcher, dock).

#include "platform/types.h"

namespace platform {

// Gives the window each of the program's "ICON" resources that decodes. Returns false when none does (the
// window then keeps the desktop's default icon). The boxes and dialogs get the same icons.
bool SetWindowIcons(HWND window);

}  // namespace platform
