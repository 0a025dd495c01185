#pragma once
// Volumes in hundredths of a decibel, as the music engine takes them, and their linear gains.

#include <algorithm>
#include <cmath>

namespace tonalink_openal {

// Attenuation of a path or buffer: -96 dB (silence) to 0 dB.
inline constexpr long kMinBufferVolume = -9600;
inline constexpr long kMaxBufferVolume = 0;
// Master volume of a performance: -200 dB to +20 dB.
inline constexpr long kMinMasterVolume = -20000;
inline constexpr long kMaxMasterVolume = 2000;

// The highest gain a source may carry: +24 dB, what OpenAL Soft mixes at most. Sources are
// given it as their maximum so that the master's +10 dB really applies.
inline constexpr float kMaxSourceGain = 16.0f;

// 0 -> 1, -600 -> about 0.5, +1000 -> about 3.16. The floor is true silence.
[[nodiscard]] inline float GainOfVolume(long hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kMinBufferVolume) return 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsOfDecibel) / 2000.0));
}

}  // namespace tonalink_openal
