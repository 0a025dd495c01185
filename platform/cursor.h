#pragma once
// The mouse cursor over the main window, shown or hidden by a display count.

#include "platform/types.h"

namespace platform {

// Raises (show) or lowers (hide) the display count, which starts at 0, and returns the new
// count. The cursor is hidden over the main window while the count is below 0.
int ShowCursor(BOOL show);

}  // namespace platform
