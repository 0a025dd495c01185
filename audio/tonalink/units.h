#pragma once
// Conversions into the fixed-point units of instrument collections (16.16 fixed point).

#include "audio/tonalink/com_types.h"

namespace tonalink {

// A frequency ratio to relative pitch in 1/65536 cents; 0x80000000 for a ratio of 0.
[[nodiscard]] LONG FrequencyRatioToRelativePitch(double ratio);
// A frequency in hertz to absolute pitch in 1/65536 cents (440 Hz = 6900 cents).
[[nodiscard]] LONG FrequencyToAbsolutePitch(double hertz);
// A gain ratio a / b to attenuation in 1/65536 of a tenth of a decibel; 0x80000000 when a or b is 0.
[[nodiscard]] LONG GainRatioToAttenuation(double a, double b);
// A value to tenths in 16.16 fixed point (percent values of an articulation).
[[nodiscard]] LONG ValueToFixedTenths(double value);

}  // namespace tonalink
