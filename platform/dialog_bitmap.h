#pragma once
// Device-independent bitmaps as the executable's "BITMAP" resources hold them (no file
// header): an info header of 40 bytes or more, a colour table for 1, 4 and 8 bits per pixel,
// then the rows, bottom row first, each padded to a multiple of 4 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// Pixels ready for the screen: top row first, red, green, blue (and alpha when asked),
// no padding.
struct DecodedPixels {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<std::uint8_t> bytes;
};

// The largest side accepted, in pixels: far beyond any picture of a dialog, small enough
// that a corrupt header cannot ask for gigabytes.
constexpr int kMaxDibSide = 4096;

// Decodes an uncompressed 1, 4, 8, 24 or 32-bit bitmap into red-green-blue pixels; nothing
// when the header is malformed or disagrees with the size of the data.
[[nodiscard]] std::optional<DecodedPixels> DecodeDib(std::span<const std::uint8_t> bytes);

// The same for the colour part of an icon or cursor image, whose header counts the rows of
// the colour bitmap and of the 1-bit transparency mask after it together: the result has
// red, green, blue and alpha, transparent where the mask says so (or where a 32-bit image's
// own alpha does, if it has any).
[[nodiscard]] std::optional<DecodedPixels> DecodeMaskedDib(std::span<const std::uint8_t> bytes);

}  // namespace platform
