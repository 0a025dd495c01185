#pragma once
// Read-only views of the embedded pictures, for checking them: little-endian fields, a
// bottom-up bitmap or TGA addressed top row first, and the resource lookup the program uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/resources.h"

namespace assets {

inline std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}
inline std::int32_t S32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(U32(b, at));
}

struct Rgb {
    int r = 0, g = 0, b = 0, a = 255;
};

// A 24-bit headerless bitmap: 40-byte header, bottom-up BGR rows padded to 4 bytes.
class Dib24 {
public:
    explicit Dib24(platform::ResourceBytes bytes)
        : m_bytes(bytes), m_width(S32(bytes, 4)), m_height(S32(bytes, 8)), m_stride((m_width * 3 + 3) / 4 * 4) {}
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    // Pixel (x, y), y counted from the top row.
    [[nodiscard]] Rgb At(int x, int y) const {
        const std::size_t at =
            40 + static_cast<std::size_t>(m_height - 1 - y) * m_stride + static_cast<std::size_t>(x) * 3;
        return {m_bytes[at + 2], m_bytes[at + 1], m_bytes[at]};
    }
    // Pixel at texture coordinates (s, t), t = 0 being the bottom row, rounded to the nearest.
    [[nodiscard]] Rgb AtTexture(double s, double t) const {
        const int x = static_cast<int>(s * (m_width - 1) + 0.5), row = static_cast<int>(t * (m_height - 1) + 0.5);
        return At(x, m_height - 1 - row);
    }

private:
    platform::ResourceBytes m_bytes;
    int m_width, m_height;
    std::size_t m_stride;
};

// A 32-bit bottom-up TGA with an empty image ID.
class Tga32 {
public:
    explicit Tga32(platform::ResourceBytes bytes)
        : m_bytes(bytes), m_width(static_cast<int>(U16(bytes, 12))), m_height(static_cast<int>(U16(bytes, 14))) {}
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] Rgb At(int x, int y) const {
        const std::size_t at =
            18 + (static_cast<std::size_t>(m_height - 1 - y) * m_width + static_cast<std::size_t>(x)) * 4;
        return {m_bytes[at + 2], m_bytes[at + 1], m_bytes[at], m_bytes[at + 3]};
    }

private:
    platform::ResourceBytes m_bytes;
    int m_width, m_height;
};

inline platform::ResourceBytes Resource(std::string_view type, int id) {
    const auto found = platform::FindResource(type, id);
    if (!found) {
        ADD_FAILURE() << "no resource " << type << " " << id;
        return {};
    }
    return *found;
}

}  // namespace assets
