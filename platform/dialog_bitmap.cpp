/*
 * Decodes uncompressed device-independent bitmaps held in memory, header first, into tightly
 * packed red-green-blue rows from the top down, with an alpha channel when the image carries a
 * mask. Both entry points run the same two steps: ReadLayout checks the header against the size of
 * the input and works out where the pixels lie, then Convert copies them pixel by pixel through
 * PixelAt. Convert relies on those checks and tests no input bounds itself, so it must only be
 * given a layout that ReadLayout returned for the same bytes and the same masked flag.
 */
#include "platform/dialog_bitmap.h"

#include <array>

namespace platform {
namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;     // BI_RGB
constexpr std::size_t kPaletteEntryBytes = 4;  // blue, green, red, unused

// Assembles the value from single bytes, lowest first, so neither the alignment of the data nor
// the byte order of the machine matters.
std::uint32_t ReadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::uint16_t ReadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 gives 4 words, so 16 bytes.
std::size_t RowBytes(std::size_t width, unsigned bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

struct Layout {
    int width = 0;
    int height = 0;  // rows of the colour bitmap
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
    std::size_t pixelsAt = 0;
    std::size_t rowBytes = 0;
};

// Reads and checks the header and colour table. masked: the header's height counts the
// colour rows and the mask rows together.
std::optional<Layout> ReadLayout(std::span<const std::uint8_t> bytes, bool masked) {
    if (bytes.size() < kInfoHeaderBytes) return std::nullopt;
    const std::uint8_t* p = bytes.data();
    const std::uint32_t headerBytes = ReadU32(p);
    const auto width = static_cast<std::int32_t>(ReadU32(p + 4));
    auto height = static_cast<std::int32_t>(ReadU32(p + 8));
    const std::uint16_t planes = ReadU16(p + 12);
    const std::uint16_t bitsPerPixel = ReadU16(p + 14);
    const std::uint32_t compression = ReadU32(p + 16);
    const std::uint32_t coloursUsed = ReadU32(p + 32);

    // The colour table starts at headerBytes, so a longer header is skipped over; the upper bound
    // also keeps the subtraction from bytes.size() below from wrapping.
    if (headerBytes < kInfoHeaderBytes || headerBytes > bytes.size()) return std::nullopt;
    if (planes != 1 || compression != kUncompressed) return std::nullopt;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        return std::nullopt;
    }
    if (height < -kMaxDibSide) return std::nullopt;  // and negating it cannot overflow
    Layout layout;
    // A negative height means the top row is stored first. With a mask it is not accepted: height
    // stays negative and the masked branch refuses it.
    layout.topDown = height < 0 && !masked;
    if (layout.topDown) height = -height;
    if (masked) {
        if (height <= 0 || height % 2 != 0) return std::nullopt;
        // A masked image of 32 rows states 64 in its header, hence the even number required above.
        height /= 2;
    }
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return std::nullopt;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = bitsPerPixel;

    std::size_t paletteSize = 0;
    if (bitsPerPixel <= 8) {
        const std::size_t full = std::size_t{1} << bitsPerPixel;
        if (coloursUsed > full) return std::nullopt;
        // A count of 0 stands for the full table: 16 entries at 4 bits, which puts the pixels of a
        // 40-byte header at offset 40 + 16 * 4 = 104.
        paletteSize = coloursUsed == 0 ? full : coloursUsed;
    } else if (coloursUsed > 256) {
        return std::nullopt;  // a true-colour image may carry an unused table, within reason
    } else {
        // The table of a 24- or 32-bit image is only stepped over to find the pixels; its entries
        // are not read.
        paletteSize = coloursUsed;
    }
    const std::size_t paletteAt = headerBytes;
    // Dividing the remaining bytes, not multiplying the count, avoids overflow, and success
    // guarantees that pixelsAt lies within the input.
    if ((bytes.size() - paletteAt) / kPaletteEntryBytes < paletteSize) return std::nullopt;
    if (bitsPerPixel <= 8) {
        layout.palette.resize(paletteSize);
        for (std::size_t i = 0; i < paletteSize; ++i) {
            const std::uint8_t* entry = p + paletteAt + i * kPaletteEntryBytes;
            layout.palette[i] = {entry[2], entry[1], entry[0]};
        }
    }
    layout.pixelsAt = paletteAt + paletteSize * kPaletteEntryBytes;
    layout.rowBytes = RowBytes(static_cast<std::size_t>(width), bitsPerPixel);
    const std::size_t colourBytes = layout.rowBytes * static_cast<std::size_t>(height);
    const std::size_t maskBytes =
        masked ? RowBytes(static_cast<std::size_t>(width), 1) * static_cast<std::size_t>(height) : 0;
    // Demands every colour and mask row, padding included; bytes beyond them are ignored.
    if (bytes.size() - layout.pixelsAt < colourBytes + maskBytes) return std::nullopt;
    return layout;
}

// The pixel at column x of a stored row; an index past the colour table shows black.
std::array<std::uint8_t, 4> PixelAt(const Layout& layout, const std::uint8_t* row, int x) {
    const auto column = static_cast<std::size_t>(x);
    switch (layout.bitsPerPixel) {
        case 24: return {row[column * 3 + 2], row[column * 3 + 1], row[column * 3], 255};
        case 32: return {row[column * 4 + 2], row[column * 4 + 1], row[column * 4], row[column * 4 + 3]};
        default: break;
    }
    const unsigned bits = layout.bitsPerPixel;
    const std::size_t bitOffset = column * bits;
    // The leftmost pixel sits in the highest bits. At 4 bits, column 3 starts at bit 12: byte 1,
    // shift 8 - 4 - 4 = 0, the low half. Depths of 1, 4 and 8 never split a pixel across bytes.
    const unsigned shift = 8 - bits - static_cast<unsigned>(bitOffset % 8);
    const std::size_t index = (row[bitOffset / 8] >> shift) & ((1u << bits) - 1);
    if (index >= layout.palette.size()) return {0, 0, 0, 255};
    const auto& c = layout.palette[index];
    return {c[0], c[1], c[2], 255};
}

DecodedPixels Convert(std::span<const std::uint8_t> bytes, const Layout& layout, bool masked) {
    DecodedPixels out;
    out.width = layout.width;
    out.height = layout.height;
    out.channels = masked ? 4 : 3;
    out.bytes.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height) *
                     static_cast<std::size_t>(out.channels));
    const std::uint8_t* pixels = bytes.data() + layout.pixelsAt;
    // The mask rows follow the colour rows directly, one bit per pixel with their own row padding.
    const std::uint8_t* mask = pixels + layout.rowBytes * static_cast<std::size_t>(layout.height);
    const std::size_t maskRowBytes = RowBytes(static_cast<std::size_t>(layout.width), 1);

    // A 32-bit image with any alpha at all is drawn by its alpha; otherwise the mask rules.
    bool ownAlpha = false;
    if (masked && layout.bitsPerPixel == 32) {
        // Rows of 32-bit pixels have no padding, so steps of 4 from byte 3 stay on the alpha bytes
        // across rows; the search ends at the first that is not zero.
        for (std::size_t i = 3; i < layout.rowBytes * static_cast<std::size_t>(layout.height) && !ownAlpha; i += 4) {
            ownAlpha = pixels[i] != 0;
        }
    }
    for (int y = 0; y < layout.height; ++y) {
        // Bottom-up images are flipped here: with 3 rows, output row 0 comes from stored row 2.
        // The mask is stored in the same order, so it shares the index.
        const int stored = layout.topDown ? y : layout.height - 1 - y;
        const std::uint8_t* row = pixels + layout.rowBytes * static_cast<std::size_t>(stored);
        const std::uint8_t* maskRow = mask + maskRowBytes * static_cast<std::size_t>(stored);
        for (int x = 0; x < layout.width; ++x) {
            std::array<std::uint8_t, 4> c = PixelAt(layout, row, x);
            std::uint8_t* dest =
                out.bytes.data() +
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width) + static_cast<std::size_t>(x)) *
                    static_cast<std::size_t>(out.channels);
            dest[0] = c[0];
            dest[1] = c[1];
            dest[2] = c[2];
            if (!masked) continue;
            if (ownAlpha) {
                dest[3] = c[3];
                continue;
            }
            // Mask bits also run from the highest down: column 10 is byte 1, shifted right by 5.
            const bool clear = ((maskRow[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1) != 0;
            // Where the mask is set, a black pixel leaves the screen as it is; a coloured one
            // would invert it, which a pointer cannot do here, so it shows in black instead.
            const bool keepsScreen = c[0] == 0 && c[1] == 0 && c[2] == 0;
            if (clear && keepsScreen) {
                dest[3] = 0;
            } else if (clear) {
                dest[0] = dest[1] = dest[2] = 0;
                dest[3] = 255;
            } else {
                dest[3] = 255;
            }
        }
    }
    return out;
}

}  // namespace

std::optional<DecodedPixels> DecodeDib(std::span<const std::uint8_t> bytes) {
    const std::optional<Layout> layout = ReadLayout(bytes, false);
    if (!layout) return std::nullopt;
    return Convert(bytes, *layout, false);
}

std::optional<DecodedPixels> DecodeMaskedDib(std::span<const std::uint8_t> bytes) {
    const std::optional<Layout> layout = ReadLayout(bytes, true);
    if (!layout) return std::nullopt;
    return Convert(bytes, *layout, true);
}

}  // namespace platform
