// Every embedded picture, read through the program's own resource lookup, against the
// layout its loader relies on.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/resource_ids.h"
#include "resource_views.h"

namespace {

using assets::S32;
using assets::U16;
using assets::U32;

// Picks the branch of HasTheLayoutItsLoaderReads that checks a row. A new value needs a case there
// too, or its rows are checked for being non-empty and nothing else.
enum class Layout { Dib24, Dib8, Tga32, Terrain, Cursor, Png };

// Type and id are both the lookup key and the case name, so a pair may occur only once in kRows.
// Width and height are in pixels; the Terrain and Cursor branches compare against fixed numbers
// instead of these two.
struct Row {
    const char* type;
    int id;
    Layout layout;
    int width, height;
};
// CTest names each case by what gtest prints of it: the resource, not its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.type << ' ' << row.id; }

const Row kRows[] = {
    {"TGA", 102, Layout::Tga32, 128, 128},    {"TGA", 121, Layout::Tga32, 128, 128},
    {"TGA", 122, Layout::Tga32, 138, 94},     {"BITMAP", 104, Layout::Dib24, 510, 510},
    {"BITMAP", 105, Layout::Dib24, 510, 510}, {"BITMAP", 108, Layout::Dib24, 510, 511},
    {"BITMAP", 109, Layout::Dib24, 509, 511}, {"BITMAP", 110, Layout::Dib24, 510, 510},
    {"BITMAP", 113, Layout::Dib24, 400, 320}, {"BITMAP", 114, Layout::Dib24, 256, 256},
    {"BITMAP", 120, Layout::Dib24, 256, 256}, {"TERRAIN", 112, Layout::Terrain, 456, 456},
    {"BITMAP", 168, Layout::Dib8, 110, 40},   {"BITMAP", 170, Layout::Dib24, 326, 253},
    {"CURSOR", 142, Layout::Cursor, 32, 32},  {"ICON", 1, Layout::Png, 48, 48},
    {"ICON", 2, Layout::Png, 256, 256},       {"ICON", 3, Layout::Png, 16, 16},
    {"ICON", 4, Layout::Png, 22, 22},         {"ICON", 5, Layout::Png, 24, 24},
    {"ICON", 6, Layout::Png, 32, 32},         {"ICON", 7, Layout::Png, 36, 36},
    {"ICON", 8, Layout::Png, 64, 64},         {"ICON", 9, Layout::Png, 72, 72},
    {"ICON", 10, Layout::Png, 96, 96},        {"ICON", 11, Layout::Png, 128, 128},
    {"ICON", 12, Layout::Png, 192, 192},      {"ICON", 13, Layout::Png, 512, 512},
};

// Bytes in one stored row, rounded up to a whole 32-bit word. 509 pixels at 24 bits are 12216
// bits, which take 382 words or 1528 bytes, one more than the 1527 the pixels use.
std::size_t Stride(int width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

// The fields of a 40-byte info header; the colour table and pixels follow it.
void ExpectInfoHeader(platform::ResourceBytes b, const Row& row, int bits, int storedHeight, std::uint32_t colours) {
    // Stops here on a short resource, since the field reads below index the span without a bounds
    // check.
    ASSERT_GE(b.size(), 40u);
    EXPECT_EQ(U32(b, 0), 40u) << "no file header, a 40-byte info header";
    EXPECT_EQ(S32(b, 4), row.width);
    EXPECT_EQ(S32(b, 8), storedHeight) << "positive: rows bottom-up";
    EXPECT_EQ(U16(b, 12), 1u);
    EXPECT_EQ(U16(b, 14), static_cast<std::uint32_t>(bits));
    EXPECT_EQ(U32(b, 16), 0u) << "uncompressed";
    // Uses storedHeight rather than row.height because a cursor stores two 32-row bitmaps under
    // one header and states 64.
    const std::size_t pixelBytes = Stride(row.width, bits) * static_cast<std::size_t>(storedHeight);
    EXPECT_EQ(U32(b, 20), pixelBytes);
    EXPECT_EQ(U32(b, 32), colours);
    // Header, 4-byte colour entries and rows must account for every byte. The 110 by 40 picture at
    // 8 bits gives 40 + 1024 + 112 * 40 = 5544.
    EXPECT_EQ(b.size(), 40 + 4 * static_cast<std::size_t>(colours) + pixelBytes);
}

void ExpectZeroRowPadding(platform::ResourceBytes b, std::size_t pixelsAt, int width, int height, int bits) {
    // Padding is whatever lies between the pixel bytes and the stride: 2 bytes for 510 pixels at
    // 24 bits (1530 of 1532), none for 256 pixels, where the inner loop does not run.
    const std::size_t used = static_cast<std::size_t>(width * bits / 8), stride = Stride(width, bits);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = used; x < stride; ++x)
            ASSERT_EQ(b[pixelsAt + static_cast<std::size_t>(y) * stride + x], 0) << "padding of row " << y;
}

void CheckTga(platform::ResourceBytes b, const Row& row) {
    const std::size_t pixels = static_cast<std::size_t>(row.width) * static_cast<std::size_t>(row.height) * 4;
    // An 18-byte header, 4 bytes a pixel and a 26-byte footer, so 128 by 128 comes to 65580 bytes.
    // The exact size also keeps the fixed offsets below in range.
    ASSERT_EQ(b.size(), 18 + pixels + 26);
    EXPECT_EQ(b[0], 0) << "no image ID";
    EXPECT_EQ(b[1], 0) << "no colour map";
    EXPECT_EQ(b[2], 2) << "uncompressed true colour";
    for (std::size_t i = 3; i < 12; ++i) EXPECT_EQ(b[i], 0) << "colour map and origin, byte " << i;
    EXPECT_EQ(U16(b, 12), static_cast<std::uint32_t>(row.width));
    EXPECT_EQ(U16(b, 14), static_cast<std::uint32_t>(row.height));
    EXPECT_EQ(b[16], 32);
    // The low four bits hold the alpha depth. Bit 5 is clear, which means the first stored row is
    // the bottom one, as Tga32::At assumes when it flips y.
    EXPECT_EQ(b[17], 8) << "8 alpha bits, bottom-left origin";
    const std::size_t footer = 18 + pixels;
    // Both footer offsets, to the extension area and the developer directory, are zero, so neither
    // block is present.
    EXPECT_EQ(U32(b, footer), 0u);
    EXPECT_EQ(U32(b, footer + 4), 0u);
    EXPECT_EQ(std::memcmp(b.data() + footer + 8, "TRUEVISION-XFILE.\0", 18), 0);
    // Pixels are stored blue, green, red, alpha, so alpha is the fourth byte of each group after
    // the header. The picture tests rely on this when they compare alpha with 255 alone.
    for (std::size_t i = 18 + 3; i < footer; i += 4) ASSERT_TRUE(b[i] == 0 || b[i] == 255) << "alpha is all or nothing";
}

void CheckPng(platform::ResourceBytes b, const Row& row) {
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, a whole IHDR chunk (4 length, 4 type, 13 data, 4 CRC) and an empty closing chunk.
    // Anything longer than this covers the fixed offsets read below.
    ASSERT_GT(b.size(), 8u + 25 + 12);
    ASSERT_EQ(std::memcmp(b.data(), signature, 8), 0);
    // PNG stores its numbers high byte first, so the little-endian U32 used for the other layouts
    // would read them reversed.
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
    };
    ASSERT_EQ(std::memcmp(b.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(row.width));
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(row.height));
    EXPECT_EQ(b[24], 8);
    EXPECT_EQ(b[25], 6) << "RGBA";
    // Every chunk's CRC holds, and the image data inflates to one filter byte plus a row.
    std::vector<std::uint8_t> packed;
    // Each chunk costs 12 bytes besides its data: length, type and CRC. The length is checked
    // against the remaining bytes before the CRC or the copy touches the data.
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = be32(at);
        ASSERT_LE(at + 12 + length, b.size());
        // The CRC covers the type and the data but not the length field, hence the start at +4 and
        // the 4 extra bytes.
        const uLong crc = crc32(0, b.data() + at + 4, length + 4);
        EXPECT_EQ(be32(at + 8 + length), crc) << "chunk at " << at;
        // The image data is one zlib stream that may be split over several IDAT chunks, so the
        // pieces are joined in file order before inflating.
        if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0)
            packed.insert(packed.end(), b.data() + at + 8, b.data() + at + 8 + length);
        at += 12 + length;
    }
    // One byte more than the picture needs, so that surplus data shows. For 16 by 16 the rows take
    // 16 * 65 = 1040 bytes and the buffer holds 1041: one byte too many fills it and fails the
    // size check, and more makes uncompress return an error.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(row.height) * (1 + 4 * static_cast<std::size_t>(row.width)) +
                                  1);
    uLongf size = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(size, raw.size() - 1);
}

class ResourceTable : public testing::TestWithParam<Row> {};

TEST_P(ResourceTable, HasTheLayoutItsLoaderReads) {
    const Row& row = GetParam();
    const platform::ResourceBytes b = assets::Resource(row.type, row.id);
    // A failed lookup has already been reported by Resource, which then returns an empty span;
    // stopping here keeps the checks from reading it.
    ASSERT_FALSE(b.empty());
    switch (row.layout) {
        case Layout::Dib24:
            ExpectInfoHeader(b, row, 24, row.height, 0);
            ExpectZeroRowPadding(b, 40, row.width, row.height, 24);
            break;
        case Layout::Dib8:
            ExpectInfoHeader(b, row, 8, row.height, 256);
            // The pixels start after 256 colour entries of 4 bytes each.
            ExpectZeroRowPadding(b, 40 + 1024, row.width, row.height, 8);
            break;
        case Layout::Tga32: CheckTga(b, row); break;
        // 456 * 456 = 207936, one byte per grid point with no header, so the size is all there is
        // to compare.
        case Layout::Terrain: EXPECT_EQ(b.size(), 207936u); break;
        case Layout::Cursor:
            // Hot spot, info header, two colours, then two 1-bit bitmaps of 32 rows with 4 bytes
            // each: 308 bytes.
            ASSERT_EQ(b.size(), 4 + 40 + 8 + 2 * Stride(32, 1) * 32);
            EXPECT_EQ(U16(b, 0), 0u) << "hot spot x: the top-left pixel";
            EXPECT_EQ(U16(b, 2), 0u) << "hot spot y";
            // The info header begins after the 4 hot spot bytes. Its height of 64 counts both
            // bitmaps, stacked one after the other.
            ExpectInfoHeader(b.subspan(4), {row.type, row.id, row.layout, 32, 32}, 1, 64, 2);
            break;
        case Layout::Png: CheckPng(b, row); break;
    }
}

// gtest accepts only letters, digits and underscores in a case name, and each must be unique; a
// row becomes, for example, TGA_102.
INSTANTIATE_TEST_SUITE_P(Embedded, ResourceTable, testing::ValuesIn(kRows), [](const auto& info) {
    return std::string(info.param.type) + "_" + std::to_string(info.param.id);
});

// ---- What the pictures show -----------------------------------------------------------------

double OpaqueFraction(const assets::Tga32& tga, int x0, int y0, int x1, int y1) {
    // Share of pixels with full alpha in a rectangle that includes x0 and y0 but not x1 and y1, y
    // counted from the top. The rectangle must lie inside the picture, as At checks no bounds.
    int opaque = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) opaque += tga.At(x, y).a == 255;
    // An empty rectangle gives 0 rather than a division by zero.
    return total ? static_cast<double>(opaque) / total : 0;
}

TEST(PalmPictures, AreSingleTreesWithTheTrunkNearTheMiddle) {
    for (int id : {102, 121}) {
        SCOPED_TRACE(id);
        const assets::Tga32 palm(assets::Resource("TGA", id));
        const double all = OpaqueFraction(palm, 0, 0, 128, 128);
        EXPECT_GT(all, 0.15);
        EXPECT_LT(all, 0.6) << "mostly transparent background";
        // The corners are background; the bottom row is the trunk's foot alone, near the middle.
        for (auto [x, y] : {std::pair{0, 127}, {127, 127}, {0, 0}, {127, 0}}) EXPECT_EQ(palm.At(x, y).a, 0);
        // Both start outside the picture, so the first opaque pixel sets the two of them.
        int left = 128, right = -1;
        for (int x = 0; x < 128; ++x)
            if (palm.At(x, 127).a == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GE(left, 52);
        EXPECT_LE(right, 76);
        EXPECT_LE(right - left, 14) << "one trunk";
        // A crown of leaves across the top half: green, and wide.
        int green = 0, opaque = 0;
        // Row 0 is the top here, since At flips the bottom-up storage.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (const auto p = palm.At(x, y); p.a == 255) {
                    ++opaque;
                    green += p.g > p.r && p.g > p.b;
                }
        EXPECT_GT(green, opaque * 0.8);
        // The strip is 20 by 44, or 880 pixels, so at least 27 of them must be opaque.
        EXPECT_GT(OpaqueFraction(palm, 0, 20, 20, 64), 0.03) << "fronds reach the left";
        EXPECT_GT(OpaqueFraction(palm, 108, 20, 128, 64), 0.03) << "fronds reach the right";
    }
}

TEST(PalmPictures, DifferFromEachOther) {
    const assets::Tga32 a(assets::Resource("TGA", kPicturePalmRound)), b(assets::Resource("TGA", kPicturePalmBowed));
    int differ = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) differ += a.At(x, y).a != b.At(x, y).a;
    // Only alpha is compared, so the outlines must differ in more than 2048 of the 16384 pixels; a
    // change of colour alone would not count.
    EXPECT_GT(differ, 128 * 128 / 8);
}

TEST(FlagPicture, IsRedWithATornFreeEdge) {
    const assets::Tga32 flag(assets::Resource("TGA", kPictureFlag));
    for (int y = 0; y < flag.Height(); ++y) ASSERT_EQ(flag.At(0, y).a, 255) << "the mast edge is whole, row " << y;
    EXPECT_GT(OpaqueFraction(flag, 0, 0, 90, 94), 0.99);
    // The last 20 of 138 columns. The two bounds together ask for a ragged edge, neither whole nor
    // missing.
    const double freeEdge = OpaqueFraction(flag, 118, 0, 138, 94);
    EXPECT_LT(freeEdge, 0.8) << "tears at the free edge";
    EXPECT_GT(freeEdge, 0.2);
    EXPECT_LT(OpaqueFraction(flag, 137, 0, 138, 94), 0.05) << "the torn edge itself is cut away";
    for (int y = 0; y < 94; y += 7)
        for (int x = 0; x < 138; x += 7)
            if (const auto p = flag.At(x, y); p.a == 255) {
                // Red must exceed twice the green by 40: with green at 50, red has to be above
                // 140. Pixels that are not fully opaque are skipped.
                EXPECT_GT(p.r, 2 * p.g + 40) << x << "," << y;
            }
}

TEST(SeaPicture, IsDeepBlueInTheMiddleAndPaleGreyAtTheBorder) {
    const assets::Dib24 sea(assets::Resource("BITMAP", kPictureSea));
    // The centre of the 256 by 256 picture and the middle of its left edge.
    const auto middle = sea.At(128, 128), border = sea.At(0, 128);
    EXPECT_GT(middle.b, middle.r + 60);
    EXPECT_LT(middle.r + middle.g + middle.b, 3 * 120) << "deep";
    EXPECT_GT(std::min({border.r, border.g, border.b}), 160) << "pale";
    EXPECT_LT(std::max({border.r, border.g, border.b}) - std::min({border.r, border.g, border.b}), 30) << "grey";
}

TEST(CratePicture, IsBrownWood) {
    const assets::Dib24 crate(assets::Resource("BITMAP", kPictureCrate));
    int brown = 0, total = 0;
    // Every third pixel each way gives 86 * 86 = 7396 samples, of which more than nine in ten must
    // run red over green over blue.
    for (int y = 0; y < 256; y += 3)
        for (int x = 0; x < 256; x += 3, ++total) {
            const auto p = crate.At(x, y);
            brown += p.r > p.g && p.g > p.b;
        }
    EXPECT_GT(brown, total * 0.9);
}

TEST(TitlePicture, IsRedLettersOnLightGrey) {
    const platform::ResourceBytes b = assets::Resource("BITMAP", kPictureTitle);
    // The bytes are read directly because Dib24 assumes three bytes a pixel; this size check keeps
    // the indexing below in range.
    ASSERT_EQ(b.size(), 40 + 1024 + Stride(110, 8) * 40);
    std::vector<int> count(256);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 110; ++x)
            ++count[b[40 + 1024 + static_cast<std::size_t>(y) * Stride(110, 8) + static_cast<std::size_t>(x)]];
    // Counts pixels per colour index; the most frequent index is taken as the background. Rows are
    // visited in stored order, which makes no difference to a count.
    const auto background = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
    const std::uint8_t* grey = b.data() + 40 + 4 * background;
    EXPECT_EQ(grey[0], 192);
    EXPECT_EQ(grey[1], 192);
    EXPECT_EQ(grey[2], 192);
    int red = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t* c = b.data() + 40 + 4 * i;
        // Colour entries are stored blue, green, red, so c[2] is red. Several entries may be
        // shades of red, and their pixel counts are added up.
        if (count[i] > 0 && c[2] > 150 && c[1] < 60 && c[0] < 60) red += count[i];
    }
    EXPECT_GT(red, 300) << "red letters";
}

TEST(IsletPicture, HasSkyAboveTurquoiseSeaAndAWhiteVignette) {
    const assets::Dib24 islet(assets::Resource("BITMAP", kPictureIslet));
    // Sky and sea are sampled on the middle column of the 326 by 253 picture, above and below its
    // centre.
    const auto sky = islet.At(163, 40), sea = islet.At(163, 200), corner = islet.At(2, 2);
    EXPECT_GT(sky.b, sky.r + 30);
    EXPECT_GT(sea.g, sea.r + 60);
    EXPECT_GT(sea.b, sea.r + 60);
    EXPECT_GT(std::min({corner.r, corner.g, corner.b}), 235);
}

TEST(HandCursor, HasItsFingertipAtTheHotSpot) {
    const platform::ResourceBytes b = assets::Resource("CURSOR", kCursorHand);
    ASSERT_EQ(b.size(), 4u + 40 + 8 + 256);
    // The colour bitmap takes 32 * 4 = 128 bytes, so the mask starts at byte 180.
    const std::size_t colour = 4 + 40 + 8, mask = colour + 128;
    auto bit = [&](std::size_t base, int x, int y) {  // y from the top
        // Rows are stored bottom-up and the leftmost pixel is the highest bit. For x = 10, y = 0
        // this reads byte 31 * 4 + 1 = 125 of the bitmap and shifts by 5.
        return (b[base + static_cast<std::size_t>(31 - y) * 4 + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
    };
    // A clear mask bit means the pixel is drawn. If the top row has none, tip stays 32 and the
    // check below fails.
    int tip = 32;
    for (int x = 0; x < 32; ++x)
        if (!bit(mask, x, 0)) tip = std::min(tip, x);
    EXPECT_LE(tip, 2) << "the finger's tip is in the top row at the left";
    int shown = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Where the mask bit is set, a colour bit of 0 leaves the screen as it is, while a 1
            // would invert it.
            if (bit(mask, x, y))
                EXPECT_EQ(bit(colour, x, y), 0) << "transparent pixels are black under the mask";
            else
                ++shown;
        }
    EXPECT_GT(shown, 150);
    EXPECT_LT(shown, 600);
}

}  // namespace
