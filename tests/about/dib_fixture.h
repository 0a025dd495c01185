#pragma once
// Builds small device-independent bitmaps in memory, the way the resources store them.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace fixture {

inline void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A bottom-up bitmap: info header, palette (blue, green, red, 0 per entry), rows padded to
// 4 bytes. pixel(x, y) gives the stored value of column x in row y counted from the top: a
// palette index for 1, 4 and 8 bits, 0xRRGGBB for 24 bits. headerHeight overrides the height
// written into the header (icons count their mask rows there too).
inline std::vector<std::uint8_t> MakeDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                                         const std::function<std::uint32_t(int, int)>& pixel, int headerHeight = 0) {
    std::vector<std::uint8_t> out;
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(headerHeight != 0 ? headerHeight : height));
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(bits));
    PutU32(out, 0);  // uncompressed
    PutU32(out, 0);  // image size may be 0
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, static_cast<std::uint32_t>(palette.size()));
    PutU32(out, 0);
    for (std::uint32_t rgb : palette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            if (bits == 24) {
                row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(v & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace fixture
