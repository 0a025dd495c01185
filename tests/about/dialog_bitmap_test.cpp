// Decoding the bitmaps and the pointer of the About box from their resource bytes.

#include <gtest/gtest.h>

#include "platform/dialog_bitmap.h"
#include "platform/dialog_cursor.h"
#include "tests/about/dib_fixture.h"

namespace {

using fixture::MakeDib;

// Packs the first three bytes of a pixel into 0xRRGGBB, the form in which the palettes and the
// expected values are written. The step per pixel is the image's own channel count, so it reads
// both the three-channel result of DecodeDib and the four-channel one of DecodeMaskedDib. Rows are
// taken as following each other without padding.
std::uint32_t RgbAt(const platform::DecodedPixels& p, int x, int y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) *
        static_cast<std::size_t>(p.channels);
    return (static_cast<std::uint32_t>(p.bytes[i]) << 16) | (static_cast<std::uint32_t>(p.bytes[i + 1]) << 8) |
           p.bytes[i + 2];
}
// The step is fixed at 4 bytes with alpha last, so this may only be used on an image already known
// to have four channels.
int AlphaAt(const platform::DecodedPixels& p, int x, int y) {
    return p
        .bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST(DialogBitmap, DecodesEveryDepthTopRowFirst) {
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case {
        int bits;
        std::vector<std::uint32_t> palette;
    };
    // Widths that leave padding at the end of every row for each depth.
    const Case cases[] = {{1, {0x000000, 0xFFFFFF}}, {4, palette}, {8, palette}, {24, {}}};
    for (const Case& c : cases) {
        const int width = 5, height = 3;
        auto value = [&](int x, int y) -> std::uint32_t {
            // The largest value is 0x102030 * 5 + 2 = 0x50A0F2, so no channel carries into the
            // next. The three channels differ, which shows a swapped byte order, and the row
            // number in blue shows a wrong row order.
            if (c.bits == 24) return 0x102030u * static_cast<std::uint32_t>(x + 1) + static_cast<std::uint32_t>(y);
            return static_cast<std::uint32_t>(x + 2 * y) % static_cast<std::uint32_t>(c.palette.size());
        };
        auto expected = [&](int x, int y) { return c.bits == 24 ? value(x, y) : c.palette[value(x, y)]; };
        const auto bytes = MakeDib(width, height, c.bits, c.palette, value);
        const auto decoded = platform::DecodeDib(bytes);
        // Stops the test here when decoding fails, since the lines below dereference the result.
        ASSERT_TRUE(decoded) << c.bits << " bits";
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, height);
        EXPECT_EQ(decoded->channels, 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(RgbAt(*decoded, x, y), expected(x, y)) << c.bits << " bits " << x << "," << y;
        }
    }
}

TEST(DialogBitmap, IndexPastAShortPaletteShowsBlack) {
    // The palette has one entry; pixel 0 stores index 0 and pixel 1 stores index 7, which has no
    // entry.
    const auto bytes = MakeDib(2, 1, 8, {0xC0C0C0}, [](int x, int) { return static_cast<std::uint32_t>(x * 7); });
    const auto decoded = platform::DecodeDib(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(RgbAt(*decoded, 0, 0), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(*decoded, 1, 0), 0x000000u);
}

TEST(DialogBitmap, NegativeHeightMeansTopDownRows) {
    auto bytes = MakeDib(1, 2, 24, {}, [](int, int y) { return y == 0 ? 0x112233u : 0x445566u; });
    const std::uint32_t minusTwo = static_cast<std::uint32_t>(-2);
    // The height is the 32-bit field at offset 8, after the header size and the width. It is
    // written low byte first, so -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(minusTwo >> (8 * i));
    const auto decoded = platform::DecodeDib(bytes);
    ASSERT_TRUE(decoded);
    // Stored first, so shown first now.
    EXPECT_EQ(RgbAt(*decoded, 0, 0), 0x445566u);
}

TEST(DialogBitmap, RejectsMalformedData) {
    // Four 8-bit pixels fill a 4-byte row exactly, so the last byte of the data is a pixel and not
    // padding. The unchanged bitmap must decode first, so that each rejection below comes from the
    // one thing altered.
    const auto good = MakeDib(4, 4, 8, std::vector<std::uint32_t>(256, 0), [](int, int) { return 1u; });
    ASSERT_TRUE(platform::DecodeDib(good));
    // Returns a copy of the good bitmap with one little-endian header field of the given width in
    // bytes overwritten at that offset.
    auto with = [&](std::size_t at, std::uint32_t value, int width) {
        auto b = good;
        for (int i = 0; i < width; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The offsets are those of the 40-byte info header: 0 its size, 4 width, 8 height, 12 planes,
    // 14 bits per pixel, 16 compression, 32 colours used. The height 0x80000000 is the lowest
    // 32-bit integer, which has no positive counterpart.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 39)},
        {"last pixel byte missing", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"header size below 40", with(0, 12, 4)},
        {"header size past the data", with(0, 0x10000, 4)},
        {"zero width", with(4, 0, 4)},
        {"zero height", with(8, 0, 4)},
        {"huge width", with(4, 0x7FFFFFFF, 4)},
        {"huge negative height", with(8, 0x80000000u, 4)},
        {"two planes", with(12, 2, 2)},
        {"16 bits per pixel", with(14, 16, 2)},
        {"run-length compressed", with(16, 1, 4)},
        {"more colours than 8 bits hold", with(32, 257, 4)},
    };
    for (const Case& c : cases) EXPECT_FALSE(platform::DecodeDib(c.bytes)) << c.what;
}

// A 4 x 2 monochrome cursor image: colour rows then mask rows, the header counting both.
std::vector<std::uint8_t> MonochromeCursorImage() {
    // Top row: black opaque, white opaque, screen (transparent), inverted screen.
    // Bottom row: all transparent.
    auto colour = [](int x, int y) -> std::uint32_t { return y == 0 && (x == 1 || x == 3) ? 1u : 0u; };
    // The last argument puts a height of 4 in the header, while only the 2 colour rows are
    // written; the 2 mask rows are appended below.
    auto bytes = MakeDib(4, 2, 1, {0x000000, 0xFFFFFF}, colour, 4);
    // Mask rows, bottom first, padded to 4 bytes: set bits leave the screen visible.
    const std::uint8_t bottomMask[4] = {0xF0, 0, 0, 0};
    // 0x30 is 0011 in the upper four bits, so columns 2 and 3 are masked. Column 2 has colour 0
    // and leaves the screen as it is; column 3 has colour 1 and inverts it.
    const std::uint8_t topMask[4] = {0x30, 0, 0, 0};
    bytes.insert(bytes.end(), bottomMask, bottomMask + 4);
    bytes.insert(bytes.end(), topMask, topMask + 4);
    return bytes;
}

TEST(DialogBitmap, MaskedImageIsTransparentWhereTheMaskLetsTheScreenThrough) {
    const auto decoded = platform::DecodeMaskedDib(MonochromeCursorImage());
    ASSERT_TRUE(decoded);
    // Half of the 4 rows the header counts, as the mask rows are no part of the picture.
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->channels, 4);
    EXPECT_EQ(AlphaAt(*decoded, 0, 0), 255);
    EXPECT_EQ(RgbAt(*decoded, 0, 0), 0x000000u);
    EXPECT_EQ(AlphaAt(*decoded, 1, 0), 255);
    EXPECT_EQ(RgbAt(*decoded, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(AlphaAt(*decoded, 2, 0), 0);
    EXPECT_EQ(AlphaAt(*decoded, 3, 0), 255);  // inverting cannot be shown: black instead
    EXPECT_EQ(RgbAt(*decoded, 3, 0), 0x000000u);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(AlphaAt(*decoded, x, 1), 0) << x;
}

TEST(DialogCursor, ReadsTheHotSpotOfAFileOrOfASingleImage) {
    const auto image = MonochromeCursorImage();
    std::vector<std::uint8_t> file;
    fixture::PutU16(file, 0);
    fixture::PutU16(file, 2);  // cursor
    fixture::PutU16(file, 1);
    file.insert(file.end(), {4, 2, 2, 0});
    fixture::PutU16(file, 3);  // hot spot x
    fixture::PutU16(file, 1);  // hot spot y
    fixture::PutU32(file, static_cast<std::uint32_t>(image.size()));
    // The image starts after the 6-byte file header and one 16-byte directory entry.
    fixture::PutU32(file, 22);
    file.insert(file.end(), image.begin(), image.end());

    // The single-image form has no directory: two 16-bit hot spot coordinates, then the image.
    std::vector<std::uint8_t> single;
    fixture::PutU16(single, 2);
    fixture::PutU16(single, 0);
    single.insert(single.end(), image.begin(), image.end());

    const auto fromFile = platform::DecodeCursor(file);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->hotSpotX, 3);
    EXPECT_EQ(fromFile->hotSpotY, 1);
    EXPECT_EQ(fromFile->pixels.width, 4);
    const auto fromImage = platform::DecodeCursor(single);
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(fromImage->hotSpotX, 2);
    EXPECT_EQ(fromImage->hotSpotY, 0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto patched = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    std::vector<std::uint8_t> png = file;
    // Overwrites the start of the image with the PNG signature and leaves the directory entry as
    // it was, so its size and offset still fit the data.
    std::copy_n("\x89PNG\r\n\x1a\n", 8, png.begin() + 22);
    // In the directory entry the hot spot's x is at byte 10, the image size at 14 and the offset
    // at 18. Patching byte 19 turns the offset 22 into 0x1016, and patching byte 17 sets the top
    // byte of the size. A hot spot x of 9 lies outside the 4 columns.
    const Case bad[] = {
        {"empty", {}},
        {"hot spot outside the image", patched(file, 10, 9)},
        {"image offset past the end", patched(file, 19, 0x10)},
        {"image size past the end", patched(file, 17, 0x10)},
        {"image stored as PNG", png},
        {"no image after the hot spot", std::vector<std::uint8_t>(single.begin(), single.begin() + 4)},
    };
    for (const Case& c : bad) EXPECT_FALSE(platform::DecodeCursor(c.bytes)) << c.what;
}

}  // namespace
