#pragma once
// How a stopped sound goes: not cut in mid-wave, which clicks, but ramped down in decibels
// over a few milliseconds, held just above silence for one of the output's updates and at
// silence for one more, and only then stopped. The output takes a source's new gain once per
// update and ramps to it over that update, so each step lands whole: the sound falls smoothly,
// and what reaches the speaker in its last milliseconds is already far below hearing.

#include <chrono>
#include <cmath>

namespace tonalink_openal {

// The ramp itself, from the sound's gain down to the floor.
inline constexpr std::chrono::duration<double> kFadeRamp = std::chrono::milliseconds(6);
// The floor, in decibels below the sound's gain: far below hearing, yet still above the
// 16-bit output's last step for a loud sound, so that the step down to it ends before the
// sound's last milliseconds.
inline constexpr double kFadeFloorDb = -60.0;
// Beyond the output's update, for the mixer thread's own ticks.
inline constexpr std::chrono::duration<double> kFadeMargin = std::chrono::milliseconds(6);

// How long a fade lasts for an output that updates every `update`.
[[nodiscard]] inline std::chrono::duration<double> FadeLength(std::chrono::duration<double> update) {
    return kFadeRamp + 2 * (update + kFadeMargin);
}

// The factor on the sound's gain `elapsed` into its fade; below zero once it has ended.
[[nodiscard]] inline float FadeFactor(std::chrono::duration<double> elapsed, std::chrono::duration<double> update) {
    if (elapsed < kFadeRamp) return static_cast<float>(std::pow(10.0, kFadeFloorDb * (elapsed / kFadeRamp) / 20.0));
    if (elapsed < kFadeRamp + update + kFadeMargin) return static_cast<float>(std::pow(10.0, kFadeFloorDb / 20.0));
    if (elapsed < FadeLength(update)) return 0.0f;
    return -1.0f;
}

}  // namespace tonalink_openal
