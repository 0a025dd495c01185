#pragma once
// Deterministic building blocks for painted assets: a seeded PCG32 generator, lattice value
// noise and colour arithmetic. Nothing here depends on the C library's rand() or the clock,
// so every run of a generator writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image.h"

namespace gen {

// PCG32 (O'Neill): small, fast and the same sequence on every platform.
class Pcg32 {
public:
    explicit Pcg32(std::uint64_t seed) {
        Next();
        m_state += seed;
        Next();
    }
    std::uint32_t Next() {
        const std::uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto shifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
        const auto rot = static_cast<std::uint32_t>(old >> 59U);
        return (shifted >> rot) | (shifted << ((32U - rot) & 31U));
    }
    // Uniform in [0, 1).
    double Unit() { return Next() / 4294967296.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t m_state = 0;
};

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double v) {
    const double t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Hash of an integer lattice point to [0, 1).
inline double Hash3(int x, int y, int z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9U;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6BU;
    h = (h ^ (h >> 13)) * 0xC2B2AE35U;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2FU;
    h = (h ^ (h >> 15)) * 0x165667B1U;
    h ^= static_cast<std::uint32_t>(z) * 0x9E3779B1U;
    h = (h ^ (h >> 16)) * 0x85EBCA77U;
    h ^= h >> 13;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Smoothly interpolated value noise in [0, 1).
inline double ValueNoise3(double x, double y, double z, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double u = fade(x - fx), v = fade(y - fy), w = fade(z - fz);
    double c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) c[dz][dy][dx] = Hash3(ix + dx, iy + dy, iz + dz, seed);
    auto lerpX = [&](int dz, int dy) { return Lerp(c[dz][dy][0], c[dz][dy][1], u); };
    return Lerp(Lerp(lerpX(0, 0), lerpX(0, 1), v), Lerp(lerpX(1, 0), lerpX(1, 1), v), w);
}
inline double ValueNoise2(double x, double y, std::uint32_t seed) { return ValueNoise3(x, y, 0.5, seed); }

// Fractal sum of octaves, normalised to [0, 1).
inline double Fbm3(double x, double y, double z, int octaves, std::uint32_t seed) {
    double sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise3(x, y, z, seed + static_cast<std::uint32_t>(i) * 101U);
        total += amplitude;
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
        z *= 2.03;
    }
    return sum / total;
}
inline double Fbm2(double x, double y, int octaves, std::uint32_t seed) { return Fbm3(x, y, 0.5, octaves, seed); }

// Colours in floating point, 0..255 per channel, for blending before quantising.
struct Colour {
    double r = 0, g = 0, b = 0;
};
inline Colour Mix(Colour a, Colour b, double t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
inline Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
inline std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }
inline Rgba ToRgba(Colour c, double alpha = 255) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(alpha)}; }

}  // namespace gen
