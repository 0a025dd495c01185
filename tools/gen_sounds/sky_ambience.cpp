// The sky: wind as band-passed noise whose pitch and strength drift in slow gusts, a faint
// whistle riding the gusts, and distant surf as low rumbling swells with a soft hiss on
// their crests. Every modulator repeats a whole number of times in the loop.

#include <algorithm>
#include <cmath>

#include "tools/gen_sounds/loop_buffer.h"
#include "tools/gen_sounds/sounds.h"

namespace gen_sounds {

Signal MakeSkyAmbience() {
    const std::size_t n = kSkyLoopLength;
    const double rate = kEffectRate;
    // Loop-periodic smooth curves: gusts change about every 0.9 s, the wind's pitch every 1.8 s.
    const SmoothNoise gust(1351, n / 8, n, true);
    const SmoothNoise pitch(1352, n / 4, n, true);
    const SmoothNoise flutter(1353, n / 62, n, true);
    auto cycle = [n](std::size_t i) { return 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n); };

    Biquad windBand, windLow, whistle, windTop;
    windTop.SetLowPass(rate, 2800.0, 0.7);
    Signal wind = ShapeNoiseLoop(n, 1354, [&](std::size_t i, double x) {
        const double strength = 0.55 + 0.35 * gust.At(i) + 0.1 * flutter.At(i);
        const double centre = 520.0 * std::pow(2.0, 0.7 * pitch.At(i) + 0.4 * gust.At(i));
        windBand.SetBandPass(rate, centre, 0.9);
        windLow.SetLowPass(rate, 260.0, 0.7);
        whistle.SetBandPass(rate, 2.6 * centre, 9.0);
        const double whistleLevel = std::max(0.0, gust.At(i)) * 0.5;
        const double air = windTop.Process(windBand.Process(x));
        return strength * (air + 0.5 * windLow.Process(x) + whistleLevel * whistle.Process(x));
    });

    // Two swells of distant surf per loop (3.6 s apart): a rumble that rises and falls, and
    // a hiss that follows a little after each crest.
    Biquad surfLow1, surfLow2, hiss, hissTop;
    hiss.SetBandPass(rate, 2200.0, 0.6);
    hissTop.SetLowPass(rate, 5000.0, 0.7);  // far away: the air has taken the highest hiss
    surfLow2.SetLowPass(rate, 400.0, 0.7);
    Signal surf = ShapeNoiseLoop(n, 1355, [&](std::size_t i, double x) {
        const double c = cycle(i);
        const double swell = std::pow(0.5 - 0.5 * std::cos(2.0 * c), 2.0);
        const double crest = std::pow(0.5 - 0.5 * std::cos(2.0 * c - 0.9), 6.0);
        surfLow1.SetLowPass(rate, 180.0 + 220.0 * swell, 0.7);
        const double rumble = surfLow2.Process(surfLow1.Process(x));
        return (0.25 + 0.75 * swell) * 1.6 * rumble + 0.05 * crest * hissTop.Process(hiss.Process(x));
    });

    Signal sky(n);
    for (std::size_t i = 0; i < n; ++i) sky[i] = 0.55 * wind[i] + surf[i];
    RemoveDc(sky);
    NormalizePeak(sky, -7.0);
    return sky;
}

}  // namespace gen_sounds
