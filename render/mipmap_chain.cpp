// The mipmap chain: the box filter that brings a picture to power-of-two sides, and the halving.
//
// The filter works in single-precision floats in a fixed order of additions, and truncates; the
// texels it gives depend on that order, so it is kept exactly. It also keeps two habits of the
// library it matches: the box's bottom edge is clamped to the last row but its right edge is not
// clamped to the last column (the weight there is a rounding error's worth), and within one box
// the walk down its left and right columns moves one texel to the right per row (which only a
// box four rows tall would show; sides rounded to the nearest power of two never make one).

#include "render/mipmap_chain.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace tool {
namespace {

// The scaling of a large picture is shared among at most this many threads: four cut the
// program's 1.7 million scaled texels from 16 ms to 6 to 8 ms.
constexpr unsigned kMaxThreads = 4;

// One side of a box: from low (whole texel and fraction) to high, as the filter steps them.
struct CSpan {
    int lowInt = 0;
    float lowFraction = 0.0f;
    int highInt = 0;
    float highFraction = 0.0f;
};

// The spans of every output texel along one side. Along the rows the bottom edge is clamped
// to the last source row before it is used (and the next span starts from the clamped one).
std::vector<CSpan> Spans(int sizeIn, int sizeOut, bool clampHigh) {
    const float scale = static_cast<float>(sizeIn) / static_cast<float>(sizeOut);
    const int scaleInt = static_cast<int>(std::floor(scale));
    const float scaleFraction = scale - static_cast<float>(scaleInt);
    std::vector<CSpan> spans(static_cast<std::size_t>(sizeOut));
    CSpan span{0, 0.0f, scaleInt, scaleFraction};
    for (CSpan& out : spans) {
        if (clampHigh && span.highInt >= sizeIn) span.highInt = sizeIn - 1;
        out = span;
        span.lowInt = span.highInt;
        span.lowFraction = span.highFraction;
        span.highInt += scaleInt;
        span.highFraction += scaleFraction;
        if (span.highFraction > 1.0f) {
            span.highFraction -= 1.0f;
            ++span.highInt;
        }
    }
    return spans;
}

// Box-filters the rows [rowBegin, rowEnd) of the output; components is a constant so that the
// loops over them unroll.
template <int components>
void ScaleRows(const std::uint8_t* in, std::size_t rowBytes, std::size_t inBytes, const std::vector<CSpan>& xs,
               const std::vector<CSpan>& ys, float area, int rowBegin, int rowEnd, std::uint8_t* out) {
    // The box's right edge may name the texel just past a row's end, with a rounding error's
    // weight: the library reads there the next row's first texel or the row's padding, and so
    // does this; past the picture's last byte there is nothing to read, and the texel is zero.
    static constexpr std::uint8_t kPastTheEnd[4] = {0, 0, 0, 0};
    const auto at = [&](int x, int y) {
        const std::size_t offset = static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * components;
        return offset + components <= inBytes ? in + offset : kPastTheEnd;
    };
    const auto widthOut = static_cast<int>(xs.size());
    for (int i = rowBegin; i < rowEnd; ++i) {
        const CSpan& y = ys[static_cast<std::size_t>(i)];
        for (int j = 0; j < widthOut; ++j) {
            const CSpan& x = xs[static_cast<std::size_t>(j)];
            float totals[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const auto add = [&](const std::uint8_t* texel, float weight) {
                for (int k = 0; k < components; ++k) totals[k] += static_cast<float>(texel[k]) * weight;
            };
            if (y.highInt > y.lowInt && x.highInt > x.lowInt) {
                // The first row, then the last, each with its corners; then the side columns.
                float rowWeight = 1.0f - y.lowFraction;
                add(at(x.lowInt, y.lowInt), rowWeight * (1.0f - x.lowFraction));
                for (int l = x.lowInt + 1; l < x.highInt; ++l) add(at(l, y.lowInt), rowWeight);
                add(at(x.highInt, y.lowInt), rowWeight * x.highFraction);
                rowWeight = y.highFraction;
                add(at(x.lowInt, y.highInt), rowWeight * (1.0f - x.lowFraction));
                for (int l = x.lowInt + 1; l < x.highInt; ++l) add(at(l, y.highInt), rowWeight);
                add(at(x.highInt, y.highInt), rowWeight * x.highFraction);
                for (int m = y.lowInt + 1; m < y.highInt; ++m) {
                    const int drift = m - y.lowInt - 1;  // texels to the right, one more each row
                    const std::uint8_t* left = at(x.lowInt + drift, m);
                    const std::uint8_t* right = at(x.highInt + drift, m);
                    for (int k = 0; k < components; ++k) {
                        totals[k] += static_cast<float>(left[k]) * (1.0f - x.lowFraction) +
                                     static_cast<float>(right[k]) * x.highFraction;
                    }
                }
            } else if (y.highInt > y.lowInt) {
                // One column of source texels.
                const float columnWeight = x.highFraction - x.lowFraction;
                add(at(x.lowInt, y.lowInt), (1.0f - y.lowFraction) * columnWeight);
                for (int m = y.lowInt + 1; m < y.highInt; ++m) add(at(x.lowInt, m), columnWeight);
                add(at(x.lowInt, y.highInt), columnWeight * y.highFraction);
            } else if (x.highInt > x.lowInt) {
                // One row of source texels.
                const float rowWeight = y.highFraction - y.lowFraction;
                add(at(x.lowInt, y.lowInt), (1.0f - x.lowFraction) * rowWeight);
                for (int l = x.lowInt + 1; l < x.highInt; ++l) add(at(l, y.lowInt), rowWeight);
                add(at(x.highInt, y.lowInt), rowWeight * x.highFraction);
            } else {
                add(at(x.lowInt, y.lowInt), (y.highFraction - y.lowFraction) * (x.highFraction - x.lowFraction));
            }
            // The texels wholly inside the box.
            for (int m = y.lowInt + 1; m < y.highInt; ++m) {
                for (int l = x.lowInt + 1; l < x.highInt; ++l) {
                    const std::uint8_t* texel = at(l, m);
                    for (int k = 0; k < components; ++k) totals[k] += static_cast<float>(texel[k]);
                }
            }
            std::uint8_t* target = out + (static_cast<std::size_t>(i) * widthOut + j) * components;
            for (int k = 0; k < components; ++k) target[k] = static_cast<std::uint8_t>(totals[k] / area);
        }
    }
}

// Halves a level: 2 x 2 texels averaged and rounded; a single row or column averages pairs
// and truncates.
MipmapLevel Halve(const std::uint8_t* in, std::size_t rowBytes, int width, int height, int components) {
    MipmapLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.bytes.resize(static_cast<std::size_t>(out.width) * out.height * components);
    std::uint8_t* target = out.bytes.data();
    if (width == 1 || height == 1) {
        const std::size_t step = height == 1 ? static_cast<std::size_t>(components) : rowBytes;
        const int pairs = height == 1 ? width / 2 : height / 2;
        for (int p = 0; p < pairs; ++p) {
            const std::uint8_t* a = in + 2 * p * step;
            for (int k = 0; k < components; ++k) *target++ = static_cast<std::uint8_t>((a[k] + a[step + k]) / 2);
        }
        return out;
    }
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = in + 2 * static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* a = row + 2 * static_cast<std::size_t>(x) * components;
            for (int k = 0; k < components; ++k) {
                *target++ = static_cast<std::uint8_t>(
                    (a[k] + a[components + k] + a[rowBytes + k] + a[rowBytes + components + k] + 2) / 4);
            }
        }
    }
    return out;
}

int Log2(int powerOfTwo) {
    int log = 0;
    while ((1 << log) < powerOfTwo) ++log;
    return log;
}

}  // namespace

int NearestPowerOfTwo(int size) {
    // The two leading bits decide: 1x rounds down, 11 rounds up.
    int power = 1;
    for (int value = size; value > 1; value >>= 1) {
        if (value == 3) return power * 4;
        power *= 2;
    }
    return power;
}

MipmapChain BuildMipmapChain(const std::uint8_t* pixels, int width, int height, int components, std::size_t rowBytes) {
    MipmapChain chain;
    const int topWidth = NearestPowerOfTwo(width);
    const int topHeight = NearestPowerOfTwo(height);
    const int levelCount = std::max(Log2(topWidth), Log2(topHeight)) + 1;
    chain.levels.reserve(static_cast<std::size_t>(levelCount));

    const std::uint8_t* level = pixels;
    std::size_t levelRowBytes = rowBytes;
    int levelWidth = width;
    int levelHeight = height;
    if (topWidth == width && topHeight == height) {
        chain.sourceIsLevelZero = true;
    } else {
        MipmapLevel top;
        top.width = topWidth;
        top.height = topHeight;
        top.bytes.resize(static_cast<std::size_t>(topWidth) * topHeight * components);
        const std::size_t inBytes = rowBytes * static_cast<std::size_t>(height);
        const std::vector<CSpan> xs = Spans(width, topWidth, false);
        const std::vector<CSpan> ys = Spans(height, topHeight, true);
        const float area = (static_cast<float>(width) / static_cast<float>(topWidth)) *
                           (static_cast<float>(height) / static_cast<float>(topHeight));
        const auto scale = components == 4   ? &ScaleRows<4>
                           : components == 3 ? &ScaleRows<3>
                           : components == 2 ? &ScaleRows<2>
                                             : &ScaleRows<1>;
        // The rows are independent: a large picture is shared among up to four threads.
        const unsigned cores = std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
        const int parts = topWidth * topHeight >= 65536 ? static_cast<int>(cores) : 1;
        std::vector<std::thread> helpers;
        for (int part = 1; part < parts; ++part) {
            const int begin = topHeight * part / parts;
            const int end = topHeight * (part + 1) / parts;
            try {
                helpers.emplace_back(scale, pixels, rowBytes, inBytes, std::cref(xs), std::cref(ys), area, begin, end,
                                     top.bytes.data());
            } catch (const std::system_error&) {
                scale(pixels, rowBytes, inBytes, xs, ys, area, begin, end, top.bytes.data());  // no thread to be had
            }
        }
        scale(pixels, rowBytes, inBytes, xs, ys, area, 0, topHeight / parts, top.bytes.data());
        for (std::thread& helper : helpers) helper.join();
        chain.levels.push_back(std::move(top));
        level = chain.levels.back().bytes.data();
        levelRowBytes = static_cast<std::size_t>(topWidth) * components;
        levelWidth = topWidth;
        levelHeight = topHeight;
    }
    const int remaining = levelCount - static_cast<int>(chain.levels.size()) - (chain.sourceIsLevelZero ? 1 : 0);
    for (int i = 0; i < remaining; ++i) {
        chain.levels.push_back(Halve(level, levelRowBytes, levelWidth, levelHeight, components));
        const MipmapLevel& made = chain.levels.back();
        level = made.bytes.data();
        levelWidth = made.width;
        levelHeight = made.height;
        levelRowBytes = static_cast<std::size_t>(levelWidth) * components;
    }
    return chain;
}

}  // namespace tool
