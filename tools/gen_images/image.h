#pragma once
// An RGBA picture in memory and the file layouts the program embeds: headerless 24-bit and
// 8-bit device-independent bitmaps, 32-bit uncompressed TGA and PNG.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace gen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Rows are stored top row first; the writers turn them bottom-up where the format wants it.
class Image {
public:
    Image(int width, int height, Rgba fill = {});
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    Rgba& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    [[nodiscard]] const Rgba& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

using Bytes = std::vector<std::uint8_t>;

// 40-byte info header, then bottom-up blue-green-red rows padded to 4 bytes.
[[nodiscard]] Bytes EncodeDib24(const Image& image);
// 40-byte info header, 256 blue-green-red-0 palette entries, then bottom-up index rows padded
// to 4 bytes. The indices are the red channel of the image.
[[nodiscard]] Bytes EncodeDib8(const Image& image, std::span<const Rgba> palette);
// Type 2, no image ID, no colour map, 32 bits, descriptor 8, bottom-up rows, TGA 2.0 footer.
[[nodiscard]] Bytes EncodeTga32(const Image& image);
// 8-bit RGBA PNG, zlib-compressed at a fixed level so the bytes never change.
[[nodiscard]] Bytes EncodePng(const Image& image);

// Writes the bytes, creating the folder; throws std::runtime_error on failure.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace gen
