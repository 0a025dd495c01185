// The TGA decoder: uncompressed true-colour images of 24 or 32 bits, rows kept in file order.

#include <algorithm>
#include <cstring>

#include "render/texture_loader.h"

namespace tool {
namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint8_t kUncompressedTrueColour = 2;

std::uint16_t ReadLittleEndian16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

int ParseTga(const std::uint8_t* bytes, std::size_t size, CTextureImage& image) {
    if (bytes == nullptr || size < kHeaderBytes) return 0;
    const std::size_t idLength = bytes[0];
    const std::uint8_t imageType = bytes[2];
    const std::int32_t width = ReadLittleEndian16(bytes + 12);
    const std::int32_t height = ReadLittleEndian16(bytes + 14);
    const std::uint8_t bitsPerPixel = bytes[16];
    if (imageType != kUncompressedTrueColour) return 0;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return 0;

    const std::uint8_t bytesPerPixel = bitsPerPixel / 8;
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * height * bytesPerPixel;
    const std::size_t pixelsAt = kHeaderBytes + idLength;
    // A resource shorter than its header promises is refused rather than read past its end.
    if (size < pixelsAt || size - pixelsAt < pixelBytes) return 0;

    auto pixels = std::make_unique<std::uint8_t[]>(pixelBytes);
    std::memcpy(pixels.get(), bytes + pixelsAt, pixelBytes);
    // Stored blue-green-red(-alpha); OpenGL gets red-green-blue(-alpha).
    for (std::size_t at = 0; at < pixelBytes; at += bytesPerPixel) std::swap(pixels[at], pixels[at + 2]);

    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytesPerPixel;
    image.pixels = std::move(pixels);
    image.pixelBytes = pixelBytes;
    image.layout = bytesPerPixel == 4 ? PixelLayout::RgbaPacked : PixelLayout::RgbPacked;
    return 1;
}

}  // namespace tool
