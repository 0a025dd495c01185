/*
 * Assembles small binary inputs in memory: pictures, bitmaps, cursors, a height field and framed
 * records for fuzz targets. Apart from IslandHeights, which fills a buffer of fixed size, the
 * builders append field after field through the Put helpers, so the order of the calls is the file
 * layout and moving one shifts all that follows. Cursor starts from the output of Dib and patches
 * its header. Numbers are written least significant byte first and cut to the width of their
 * field, so callers must keep sizes within it.
 */
#include "tools/fuzz_seeds/seed_formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fuzz_seeds {
namespace {

// The mask drops the higher bits, which Put16 relies on: 0x1234 goes out as 34 12.
void Put8(Bytes& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
void Put16(Bytes& out, unsigned value) {
    Put8(out, value);
    Put8(out, value >> 8);
}
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

Bytes Tga(int width, int height, int bitsPerPixel, std::string_view idText, bool withFooter) {
    Bytes out;
    // The ID length is a single byte, so idText may hold at most 255 characters before length and
    // text disagree.
    Put8(out, static_cast<unsigned>(idText.size()));
    Put8(out, 0);                              // no colour map
    Put8(out, 2);                              // uncompressed true colour
    for (int i = 0; i < 5; ++i) Put8(out, 0);  // colour-map fields: no colour map
    Put16(out, 0);                             // x origin
    Put16(out, 0);                             // y origin
    Put16(out, static_cast<unsigned>(width));
    Put16(out, static_cast<unsigned>(height));
    Put8(out, static_cast<unsigned>(bitsPerPixel));
    Put8(out, bitsPerPixel == 32 ? 8 : 0);  // alpha bits, bottom-left origin
    PutText(out, idText);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The pattern wraps at 256: column 7 gives 280, stored as 24.
            Put8(out, static_cast<unsigned>(x * 40));  // blue
            Put8(out, static_cast<unsigned>(y * 40));  // green
            Put8(out, 200);                            // red
            if (bitsPerPixel == 32) Put8(out, (x + y) % 2 == 0 ? 255 : 0);
        }
    // The footer takes 26 bytes: two offsets, the 17-character signature and its closing zero.
    if (withFooter) {
        Put32(out, 0);  // extension area offset
        Put32(out, 0);  // developer directory offset
        PutText(out, "TRUEVISION-XFILE.");
        Put8(out, 0);
    }
    return out;
}

Bytes Dib(int width, int height, int headerBytes, int coloursUsed, bool sizeImageZero) {
    // Rounds the row up to a multiple of 4: width 3 needs 9 bytes and takes 12.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(headerBytes));
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // uncompressed
    Put32(out, sizeImageZero ? 0 : static_cast<std::uint32_t>(rowBytes * height));
    Put32(out, 2835);  // pixels per metre, x and y (72 dpi)
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(coloursUsed));
    // This field completes the basic 40-byte header; the loop below fills a longer one with zeros,
    // 84 of them for 124.
    Put32(out, 0);  // important colours
    while (out.size() < static_cast<std::size_t>(headerBytes)) Put8(out, 0);
    // True-colour pixels don't index this table, but each entry moves the pixel data 4 bytes
    // further on.
    for (int i = 0; i < coloursUsed; ++i) Put32(out, 0x00102030u * static_cast<std::uint32_t>(i + 1));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put8(out, static_cast<unsigned>(x * 30));
            Put8(out, static_cast<unsigned>(y * 30));
            Put8(out, 90);
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) Put8(out, 0);
    }
    return out;
}

Bytes PalettedDib(int width, int height, int bitsPerPixel) {
    const int colours = 1 << bitsPerPixel;
    // Rounds the row's bits up to whole 32-bit words: 9 pixels of 1 bit take 4 bytes, as do 5
    // pixels of 4 bits.
    const int rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitsPerPixel));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(rowBytes * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(colours));
    Put32(out, 0);
    for (int i = 0; i < colours; ++i) Put32(out, static_cast<std::uint32_t>(i * 0x010203));
    // The pattern covers padding too. Any pixel value is a valid index, since the table has an
    // entry for each.
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < rowBytes; ++b) Put8(out, static_cast<unsigned>((y * 7 + b * 13) & 0xFF));
    return out;
}

Bytes Cursor(int width, int height, int hotSpotX, int hotSpotY, bool asFile) {
    // The image size is left at 0 because the doubled height and the mask added below would make a
    // stored size wrong.
    Bytes image = Dib(width, height, 40, 0, true);
    // Byte 8 is the low byte of the height field, after header size and width. Only this byte is
    // replaced, so height must not exceed 127.
    image[8] = static_cast<std::uint8_t>(height * 2);  // colour rows and mask rows together
    const int maskRowBytes = (width + 31) / 32 * 4;
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < maskRowBytes; ++b) Put8(image, y % 2 == 0 ? 0x00 : 0xFF);
    Bytes out;
    if (asFile) {
        Put16(out, 0);  // reserved
        Put16(out, 2);  // cursor
        Put16(out, 1);  // one image
        Put8(out, static_cast<unsigned>(width));
        // The directory holds the visible height, not the doubled one in the bitmap header.
        Put8(out, static_cast<unsigned>(height));
        Put8(out, 0);  // colours
        Put8(out, 0);  // reserved
        Put16(out, static_cast<unsigned>(hotSpotX));
        Put16(out, static_cast<unsigned>(hotSpotY));
        Put32(out, static_cast<std::uint32_t>(image.size()));
        // 6 bytes of directory header and one 16-byte entry make 22.
        Put32(out, 22);  // the image follows the directory
    } else {
        Put16(out, static_cast<unsigned>(hotSpotX));
        Put16(out, static_cast<unsigned>(hotSpotY));
    }
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes IslandHeights() {
    constexpr int kSamples = 456;
    Bytes out(static_cast<std::size_t>(kSamples) * kSamples);
    for (int row = 0; row < kSamples; ++row)
        for (int column = 0; column < kSamples; ++column) {
            const double dx = (column - 228) / 228.0;
            const double dz = (row - 228) / 228.0;
            // A cone: 38 at row and column 228, 19 halfway out, at column 342. The clamp keeps the
            // corners, which lie further than 1 from the middle, from going negative and wrapping
            // in the byte.
            const double h = 38.0 * std::max(0.0, 1.0 - std::sqrt(dx * dx + dz * dz));
            out[static_cast<std::size_t>(row) * kSamples + column] = static_cast<std::uint8_t>(std::lround(h));
        }
    return out;
}

Bytes TableInput(const std::vector<TableEntry>& entries, const std::vector<Lookup>& lookups) {
    Bytes out;
    Put8(out, static_cast<unsigned>(entries.size()));
    for (const TableEntry& e : entries) {
        Put8(out, e.type);
        Put16(out, static_cast<std::uint16_t>(e.id));
        // The flag tells an entry without bytes from one whose bytes are merely empty; both have
        // length 0.
        Put8(out, e.noBytes ? 1 : 0);
        Put16(out, static_cast<unsigned>(e.bytes.size()));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    // Lookups have no count: they are 3-byte records running to the end of the input. An id of -1
    // is written as FF FF.
    for (const Lookup& l : lookups) {
        Put8(out, l.type);
        Put16(out, static_cast<std::uint16_t>(l.id));
    }
    return out;
}

Bytes ProfileInput(std::string_view value, std::string_view fileText) {
    Bytes out;
    // Length and text are cut at the same 255, so the prefix matches what follows: "Palmcrest"
    // starts with 9. The file text needs no length, as it takes up the rest.
    Put8(out, static_cast<unsigned>(std::min<std::size_t>(value.size(), 255)));
    PutText(out, value.substr(0, 255));
    PutText(out, fileText);
    return out;
}

}  // namespace fuzz_seeds
