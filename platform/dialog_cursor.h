#pragma once
// Pointer shapes from the executable's "CURSOR" resources.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/dialog_bitmap.h"

namespace platform {

struct CursorImage {
    DecodedPixels pixels;  // red, green, blue, alpha; top row first
    int hotSpotX = 0;      // pixels from the left
    int hotSpotY = 0;      // pixels from the top
};

// Accepts a cursor file (directory of images with their hot spots, the first image used) or
// a single cursor image (hot spot as two 16-bit words, then the image). Images are bitmaps
// with a transparency mask; nothing is returned for anything else or for malformed data.
[[nodiscard]] std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes);

}  // namespace platform
