/*
 * Turns ratios, hertz and gains into 16.16 fixed-point LONGs: each function works in double and
 * lets Truncate bring the result into range.
 */
#include "audio/tonalink/units.h"

#include <cmath>
#include <limits>

namespace tonalink {
namespace {

constexpr LONG kNoValue = std::numeric_limits<LONG>::min();  // 0x80000000: "minus infinity"
constexpr double kFixedOne = 65536.0;                        // 16.16 fixed point

// Truncation toward zero, held to the range of the result (and NaN to kNoValue).
LONG Truncate(double value) {
    // NaN compares false with everything, so without this test it would reach the cast below,
    // where its conversion is undefined.
    if (std::isnan(value)) return kNoValue;
    if (value <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
    if (value >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value);
}

}  // namespace

LONG FrequencyRatioToRelativePitch(double ratio) {
    if (ratio == 0.0) return kNoValue;
    // A ratio of 2 gives 1 * 1200 * 65536 = 78643200; a negative ratio makes log2 yield NaN, hence
    // kNoValue.
    return Truncate(std::log2(ratio) * 1200.0 * kFixedOne);
}

LONG FrequencyToAbsolutePitch(double hertz) {
    return Truncate((1200.0 * std::log2(hertz / 440.0) + 6900.0) * kFixedOne);
}

LONG GainRatioToAttenuation(double a, double b) {
    if (a == 0.0 || b == 0.0) return kNoValue;
    return Truncate(200.0 * std::log10(a / b) * kFixedOne);
}

LONG ValueToFixedTenths(double value) { return Truncate(value * 10.0 * kFixedOne); }

}  // namespace tonalink
