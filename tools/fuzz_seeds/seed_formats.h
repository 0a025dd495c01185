#pragma once
// Minimal valid files of the kinds of outside data the program decodes, built byte by byte.
// Equal arguments give equal bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz_seeds {

using Bytes = std::vector<std::uint8_t>;

// An uncompressed true-colour TGA (image type 2), bottom-left origin; pixels are a pattern
// of the pixel's position. idText fills the image ID field; withFooter adds the TGA 2.0 footer.
[[nodiscard]] Bytes Tga(int width, int height, int bitsPerPixel, std::string_view idText, bool withFooter);

// A headerless 24-bit bitmap: an info header of headerBytes (40 or more), coloursUsed
// colour-table entries, then bottom-up blue-green-red rows padded to 4 bytes.
// sizeImageZero leaves the header's image byte count at 0, as uncompressed bitmaps may.
[[nodiscard]] Bytes Dib(int width, int height, int headerBytes, int coloursUsed, bool sizeImageZero);

// A bitmap of 1, 4 or 8 bits per pixel with its full colour table.
[[nodiscard]] Bytes PalettedDib(int width, int height, int bitsPerPixel);
// A cursor image of a 24-bit colour bitmap and its 1-bit mask (the header counts both),
// as a single image (hot spot first) or, with asFile, inside a one-entry cursor directory.
[[nodiscard]] Bytes Cursor(int width, int height, int hotSpotX, int hotSpotY, bool asFile);

// A 456 x 456 height field of an island: 0 at the borders, rising to 38 at the middle.
[[nodiscard]] Bytes IslandHeights();

// One input of the resources fuzz target (fuzz/resources/table_input.h).
struct TableEntry {
    std::uint8_t type;  // index into the program's type names
    std::int16_t id;
    Bytes bytes;
    bool noBytes = false;
};
struct Lookup {
    std::uint8_t type;
    std::int16_t id;
};
[[nodiscard]] Bytes TableInput(const std::vector<TableEntry>& entries, const std::vector<Lookup>& lookups);

// One input of the profile fuzz target (fuzz/profile/profile_input.h).
[[nodiscard]] Bytes ProfileInput(std::string_view value, std::string_view fileText);

}  // namespace fuzz_seeds
