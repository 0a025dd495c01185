// Damaged pictures and pointer shapes of the About box: the dialog's decoders refuse each one,
// reading nothing outside it (every resource ends where a page without access begins).

#include <gtest/gtest.h>

#include "platform/dialog_bitmap.h"
#include "platform/dialog_cursor.h"
#include "tests/hardening/byte_fixtures.h"

namespace hardening {
namespace {

// Damages a valid bitmap or cursor in one respect per case and expects DecodeDib or DecodeCursor
// to refuse it. Fields are patched in place by byte offset, or the tail is cut off, and the
// decoder sees the result only through a GuardedBytes span. Both tests finish by decoding the
// undamaged input, which shows that the refusals come from the damage and not from the fixture.
struct Case {
    const char* name;
    Bytes bytes;
};

Bytes DibWith(std::size_t at, std::uint32_t value, int count) {
    Bytes b = ValidDib();
    PutLe(b, at, value, count);
    return b;
}

// A cursor image: hot spot (two 16-bit words), then a 2 x 2 24-bit bitmap whose header counts
// the colour rows and the 1-bit mask rows together.
Bytes ValidCursorImage() {
    Bytes b = {1, 0, 1, 0};
    Bytes dib(40, 0);
    PutLe(dib, 0, 40, 4);
    PutLe(dib, 4, 2, 4);
    // Height 4 stands for two colour rows plus two mask rows.
    PutLe(dib, 8, 4, 4);
    PutLe(dib, 12, 1, 2);
    PutLe(dib, 14, 24, 2);
    b.insert(b.end(), dib.begin(), dib.end());
    // Bitmap rows are padded to four bytes: two 24-bit pixels take 6 bytes, stored as 8, and a
    // mask row's two bits are stored as 4. The whole image is 4 + 40 + 16 + 8 = 68 bytes.
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<std::uint8_t>(i * 9));  // two rows of 8 bytes
    for (int i = 0; i < 8; ++i) b.push_back(i < 4 ? 0x00 : 0x80);                // two mask rows of 4
    return b;
}

TEST(BadDialogImages, EveryDamagedBitmapIsRefused) {
    const Case cases[] = {
        {"zero-sized", {}},
        {"truncated header", Cut(ValidDib(), 39)},
        {"truncated rows", Cut(ValidDib(), 40 + 23)},
        {"header size past the end", DibWith(0, 4096, 4)},
        {"oversized: 100000 x 100000",
         [] {
             // The product is 10,000,000,000 pixels, more than 32 bits can hold, so a size
             // computed in 32 bits would wrap to a smaller one.
             Bytes b = DibWith(4, 100000, 4);
             PutLe(b, 8, 100000, 4);
             return b;
         }()},
        {"negative width", DibWith(4, 0xFFFFFFFDu, 4)},
        {"zero height", DibWith(8, 0, 4)},
        {"7 bits per pixel", DibWith(14, 7, 2)},
        {"colour table past the end", DibWith(32, 0x10000, 4)},
        {"run-length encoded", DibWith(16, 1, 4)},
    };
    for (const Case& c : cases) {
        const GuardedBytes guarded(c.bytes);
        EXPECT_FALSE(platform::DecodeDib(guarded.span())) << c.name;
    }
    const GuardedBytes valid(ValidDib());
    EXPECT_TRUE(platform::DecodeDib(valid.span()));
}

TEST(BadDialogImages, EveryDamagedPointerShapeIsRefused) {
    const Bytes image = ValidCursorImage();
    // A cursor file: a 6-byte header with type 2 and one image, then a 16-byte entry whose image
    // offset, at byte 18, is 6 + 16 = 22.
    Bytes file = {0, 0, 2, 0, 1, 0, 2, 2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // The entry carries the hot spot itself, so the image's leading four bytes are dropped and its
    // size is 68 - 4 = 64.
    PutLe(file, 14, static_cast<std::uint32_t>(image.size() - 4), 4);
    file.insert(file.end(), image.begin() + 4, image.end());
    // With 0xFFFFFFF0 the sum of offset and size wraps in 32 bits: as the offset it gives 48, as
    // the size 6, both of which look as if they lay inside the file.
    const auto fileWith = [&](std::size_t at, std::uint32_t value) {
        Bytes b = file;
        PutLe(b, at, value, 4);
        return b;
    };
    const Case cases[] = {
        {"zero-sized", {}},
        {"hot spot only", Cut(image, 4)},
        {"image cut short", Cut(image, image.size() - 1)},
        {"hot spot outside the image",
         [&] {
             Bytes b = image;
             // Columns of a 2-pixel image are 0 and 1, so a hot spot at x = 2 is the first value
             // outside.
             PutLe(b, 0, 2, 2);
             return b;
         }()},
        {"directory cut short", Cut(file, 10)},
        {"directory with no images",
         [&] {
             Bytes b = file;
             PutLe(b, 4, 0, 2);
             return b;
         }()},
        {"image offset past the end", fileWith(18, 0xFFFFFFF0u)},
        {"image size past the end", fileWith(14, 0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        const GuardedBytes guarded(c.bytes);
        EXPECT_FALSE(platform::DecodeCursor(guarded.span())) << c.name;
    }
    const GuardedBytes validImage(image);
    const GuardedBytes validFile(file);
    // The decoder takes both forms, the bare image with its hot spot in front and the file with a
    // directory.
    EXPECT_TRUE(platform::DecodeCursor(validImage.span()));
    EXPECT_TRUE(platform::DecodeCursor(validFile.span()));
}

}  // namespace
}  // namespace hardening
