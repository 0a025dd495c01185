#pragma once
// Small TGA and bitmap resources built byte by byte for the decoder tests.

#include <cstdint>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xff;
    b[at + 1] = (v >> 8) & 0xff;
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutU16(b, at, v & 0xffff);
    PutU16(b, at + 2, v >> 16);
}

// An 18-byte TGA header, the image ID, then the pixels (every byte its own offset mod 251).
inline Bytes Tga(int type, int bits, int width, int height, std::size_t idLength = 0) {
    Bytes b(18 + idLength, 0);
    b[0] = static_cast<std::uint8_t>(idLength);
    b[2] = static_cast<std::uint8_t>(type);
    PutU16(b, 12, static_cast<std::uint32_t>(width));
    PutU16(b, 14, static_cast<std::uint32_t>(height));
    b[16] = static_cast<std::uint8_t>(bits);
    b[17] = 8;
    for (std::size_t i = 0; i < idLength; ++i) b[18 + i] = 0xEE;
    const std::size_t pixels = static_cast<std::size_t>(width) * height * (bits / 8);
    for (std::size_t i = 0; i < pixels; ++i) b.push_back(static_cast<std::uint8_t>(i % 251));
    return b;
}

// A headerless DIB: 40-byte info header, colour table, bottom-up rows padded to 4 bytes.
inline Bytes Dib(int width, int height, int bits = 24, std::uint32_t colours = 0) {
    const std::size_t row = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
    Bytes b(40 + colours * 4, 0);
    PutU32(b, 0, 40);
    PutU32(b, 4, static_cast<std::uint32_t>(width));
    PutU32(b, 8, static_cast<std::uint32_t>(height));
    PutU16(b, 12, 1);
    PutU16(b, 14, static_cast<std::uint32_t>(bits));
    PutU32(b, 20, static_cast<std::uint32_t>(row * height));
    PutU32(b, 32, colours);
    for (std::size_t i = 0; i < row * static_cast<std::size_t>(height); ++i)
        b.push_back(static_cast<std::uint8_t>(i % 253));
    return b;
}

}  // namespace fixtures
