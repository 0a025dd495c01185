#pragma once
// The mipmap chain of an 8-bit image, built on the processor: a picture whose sides are not
// powers of two is first box-filtered to the nearest ones, then each level is the previous one
// halved. Every level has the bytes the GL utility library's mipmap builder gives the same image
// (its size rule, its box filter and its rounding), so a texture looks as it always did.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tool {

// One level: packed rows (no padding), in the source's component order, bottom row first.
struct MipmapLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Levels from the top down. When the source's sides are already powers of two, level 0 is the
// source itself and is not copied: levels[0] is then level 1.
struct MipmapChain {
    bool sourceIsLevelZero = false;
    std::vector<MipmapLevel> levels;
};

// 1 for 1, else the power of two the size rounds to (3 rounds up to 4, 5 down to 4, 6 up to 8).
int NearestPowerOfTwo(int size);

// components 1 to 4, one byte each; rowBytes the source's row stride (padding included), the source
// rowBytes * height bytes long.
MipmapChain BuildMipmapChain(const std::uint8_t* pixels, int width, int height, int components, std::size_t rowBytes);

}  // namespace tool
