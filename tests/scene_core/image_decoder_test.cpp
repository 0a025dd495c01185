// The TGA and bitmap decoders, over fixtures built byte by byte.

#include <gtest/gtest.h>

#include <string>

#include "image_fixtures.h"
#include "render/texture_loader.h"

namespace {

using fixtures::Bytes;

// Feeds TGA and bitmap resources built in memory to the two parsers and checks the image that
// comes back. A fixture builder makes the resource, a test may patch header or pixel bytes at
// fixed offsets, and the parser returns 1 with size, layout and pixels filled in, or 0 with the
// pixels null. TGA pixels are reordered from blue first to red first and stay packed, while bitmap
// rows keep their stored order and their padding to 4 bytes.
TEST(ParseTga, Decodes32BitPixelsToRedGreenBlueAlpha) {
    Bytes tga = fixtures::Tga(2, 32, 2, 1);
    const std::uint8_t stored[8] = {10, 20, 30, 255, 1, 2, 3, 4};
    std::copy(std::begin(stored), std::end(stored), tga.begin() + 18);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseTga(tga.data(), tga.size(), image), 1);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.bytesPerPixel, 4);
    EXPECT_EQ(image.layout, tool::PixelLayout::RgbaPacked);
    const std::uint8_t expected[8] = {30, 20, 10, 255, 3, 2, 1, 4};
    ASSERT_EQ(image.pixelBytes, 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image.pixels[i], expected[i]) << i;
}

TEST(ParseTga, SkipsTheImageId) {
    Bytes tga = fixtures::Tga(2, 32, 1, 1, 5);
    const std::uint8_t stored[4] = {10, 20, 30, 255};
    // Pixels begin after the 18-byte header and the 5-byte ID, at 23.
    std::copy(std::begin(stored), std::end(stored), tga.begin() + 23);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseTga(tga.data(), tga.size(), image), 1);
    EXPECT_EQ(image.pixels[0], 30);
    EXPECT_EQ(image.pixels[2], 10);
    EXPECT_EQ(image.pixels[3], 255);
}

TEST(ParseTga, Accepts24BitAsPackedRedGreenBlue) {
    const Bytes tga = fixtures::Tga(2, 24, 3, 2);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseTga(tga.data(), tga.size(), image), 1);
    EXPECT_EQ(image.bytesPerPixel, 3);
    // Two rows of three 3-byte pixels make 18; rows padded to 4 bytes would take 24.
    EXPECT_EQ(image.pixelBytes, 18u);
    EXPECT_EQ(image.layout, tool::PixelLayout::RgbPacked);
    EXPECT_EQ(image.pixels[0], 2);  // stored 0, 1, 2
    EXPECT_EQ(image.pixels[2], 0);
}

TEST(ParseTga, RejectsUnsupportedAndTruncatedImages) {
    struct Case {
        std::string name;
        Bytes bytes;
    };
    Bytes shortByOne = fixtures::Tga(2, 32, 4, 4);
    shortByOne.pop_back();
    Bytes headerOnly = fixtures::Tga(2, 32, 4, 4);
    headerOnly.resize(18);
    Bytes idPastEnd = fixtures::Tga(2, 32, 1, 1);
    // The first header byte is the ID's length: header and ID would need 218 bytes, and the
    // resource has 18 + 4 = 22.
    idPastEnd[0] = 200;  // promises an image ID longer than the whole resource
    const Case cases[] = {
        {"run-length compressed", fixtures::Tga(10, 32, 4, 4)},
        {"16 bits", fixtures::Tga(2, 16, 4, 4)},
        {"colour-mapped", fixtures::Tga(1, 8, 4, 4)},
        {"pixels cut short", shortByOne},
        {"image ID past the end", idPastEnd},
        {"header only", headerOnly},
        {"shorter than a header", Bytes(17, 0)},
        {"zero width", fixtures::Tga(2, 32, 0, 4)},
    };
    for (const Case& c : cases) {
        // Exactly the resource's bytes on the heap, so a read past them is caught by ASan.
        auto exact = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        tool::CTextureImage image;
        EXPECT_EQ(tool::ParseTga(exact.get(), c.bytes.size(), image), 0) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
    }
}

TEST(ParseDib, KeepsThePaddedBottomUpRows) {
    const Bytes dib = fixtures::Dib(510, 2);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseDib(dib.data(), dib.size(), image), 1);
    EXPECT_EQ(image.width, 510);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.layout, tool::PixelLayout::Bgr4ByteRows);
    // 1530 bytes of pixels and 2 of padding per row.
    EXPECT_EQ(image.pixelBytes, 2u * 1532u);
    // This is the first byte of the second stored row, 1532 % 253 = 14. With the padding dropped
    // it would be 16, and with the rows turned over, 0.
    EXPECT_EQ(image.pixels[1532], 1532 % 253);
}

TEST(ParseDib, SkipsAColourTable) {
    // Two colour entries of 4 bytes each lie between the 40-byte header and the pixels. The single
    // pixel's 3 bytes are padded to a row of 4.
    const Bytes dib = fixtures::Dib(1, 1, 24, 2);
    tool::CTextureImage image;
    ASSERT_EQ(tool::ParseDib(dib.data(), dib.size(), image), 1);
    EXPECT_EQ(image.pixelBytes, 4u);
    EXPECT_EQ(image.pixels[0], 0);
    EXPECT_EQ(image.pixels[2], 2);
}

TEST(ParseDib, RejectsHeadersThatDisagreeWithTheSizeAndOtherDepths) {
    struct Case {
        std::string name;
        Bytes bytes;
    };
    // The byte removed is only padding of the last row, yet the resource must still be refused.
    Bytes shortByOne = fixtures::Dib(510, 3);
    shortByOne.pop_back();
    Bytes hugeHeader = fixtures::Dib(4, 4);
    fixtures::PutU32(hugeHeader, 0, 100000);
    Bytes smallImageSize = fixtures::Dib(4, 4);
    // Four rows of 12 bytes need 48, so a stated image size of 10 contradicts the dimensions.
    fixtures::PutU32(smallImageSize, 20, 10);
    Bytes tableTooLong = fixtures::Dib(4, 4, 24, 0);
    // 200 entries of 4 bytes would end at 840, in a resource of 40 + 48 = 88 bytes.
    fixtures::PutU32(tableTooLong, 32, 200);
    Bytes compressed = fixtures::Dib(4, 4);
    fixtures::PutU32(compressed, 16, 1);
    Bytes topDown = fixtures::Dib(4, 4);
    // A negative height marks rows stored from the top down.
    fixtures::PutU32(topDown, 8, static_cast<std::uint32_t>(-4));
    Bytes enormous = fixtures::Dib(4, 4);
    // Three bytes for each pixel of this width come to about 6.4 billion, more than 32 bits hold,
    // so a wrapped row size must not let it through.
    fixtures::PutU32(enormous, 4, 0x7fffffff);
    const Case cases[] = {
        {"8 bits with palette", fixtures::Dib(4, 4, 8, 256)},
        {"32 bits", fixtures::Dib(4, 4, 32)},
        {"rows cut short", shortByOne},
        {"header longer than the resource", hugeHeader},
        {"image size smaller than the rows", smallImageSize},
        {"colour table past the end", tableTooLong},
        {"compressed", compressed},
        {"top-down", topDown},
        {"enormous width", enormous},
        {"shorter than the info header", Bytes(39, 0)},
    };
    for (const Case& c : cases) {
        auto exact = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        tool::CTextureImage image;
        EXPECT_EQ(tool::ParseDib(exact.get(), c.bytes.size(), image), 0) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
    }
}

}  // namespace
