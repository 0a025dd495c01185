// The bitmap decoder: headerless 24-bit device-independent bitmaps as the resources hold them,
// a 40-byte (or longer) info header, an optional colour table, then bottom-up rows of
// blue-green-red padded to 4 bytes. The rows are copied as they stand.

#include <cstring>

#include "platform/resources.h"
#include "render/texture_loader.h"

namespace tool {
namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::size_t kColourTableEntryBytes = 4;

// The lowest byte comes first whatever the host's byte order, and reading bytewise needs no
// alignment. Each byte is widened before its shift so that the top one cannot run into a sign bit.
std::uint32_t ReadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::int32_t ReadI32(const std::uint8_t* at) { return static_cast<std::int32_t>(ReadU32(at)); }
std::uint16_t ReadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

// The image is written only after every check has passed, so a return of 0 leaves the caller's
// image as it was.
int ParseDib(const std::uint8_t* bytes, std::size_t size, CTextureImage& image) {
    if (bytes == nullptr || size < kInfoHeaderBytes) return 0;
    const std::uint32_t headerBytes = ReadU32(bytes);
    const std::int32_t width = ReadI32(bytes + 4);
    const std::int32_t height = ReadI32(bytes + 8);  // negative would mean top-down rows
    const std::uint16_t planes = ReadU16(bytes + 12);
    const std::uint16_t bitsPerPixel = ReadU16(bytes + 14);
    const std::uint32_t compression = ReadU32(bytes + 16);
    const std::uint32_t imageBytes = ReadU32(bytes + 20);  // may be 0 for uncompressed
    const std::uint32_t coloursUsed = ReadU32(bytes + 32);

    if (headerBytes < kInfoHeaderBytes || headerBytes > size) return 0;
    if (planes != 1 || bitsPerPixel != 24 || compression != kUncompressed) return 0;
    // Bounding both sides here keeps the size arithmetic below small. Top-down bitmaps, with their
    // negative height, are refused too.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return 0;

    // Rounds a row up to a multiple of 4: a width of 5 has 15 colour bytes, and (15 + 3) / 4 * 4
    // gives 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    if (imageBytes != 0 && imageBytes < pixelBytes) return 0;
    if (coloursUsed > 256) return 0;
    // A 24-bit bitmap may still carry a colour table, which is skipped: a 40-byte header with 256
    // entries puts the pixels at 1064.
    const std::size_t pixelsAt = headerBytes + coloursUsed * kColourTableEntryBytes;
    // The offset is compared first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (pixelsAt > size || size - pixelsAt < pixelBytes) return 0;

    auto pixels = std::make_unique<std::uint8_t[]>(pixelBytes);
    std::memcpy(pixels.get(), bytes + pixelsAt, pixelBytes);
    image.width = width;
    image.height = height;
    image.bytesPerPixel = 3;
    image.pixels = std::move(pixels);
    image.pixelBytes = pixelBytes;
    image.layout = PixelLayout::Bgr4ByteRows;
    return 1;
}

int LoadBitmapImage(int id, CTextureImage& image) {
    const auto resource = platform::FindResource("BITMAP", id);
    if (!resource) return 0;
    return ParseDib(resource->data(), resource->size(), image);
}

}  // namespace tool
