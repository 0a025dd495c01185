// One wave on the beach: a low swell that grows and brightens as the lip curls, the crash
// as it breaks (a broadband burst over a deep thump), then the hissing, fizzing wash that
// runs up the sand and drains away.

#include <algorithm>
#include <cmath>

#include "tools/gen_sounds/random.h"
#include "tools/gen_sounds/sounds.h"

namespace gen_sounds {
namespace {

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

Signal MakeBreakingWave() {
    const double rate = kWaveRate;
    constexpr double kBreak = 3.2;  // s: the moment the wave crashes
    Signal wave(kWaveLength, 0.0);
    Random random(1791);
    Biquad swellLow1, swellLow2, lip, crashLow, washHigh, washBand, fizzHigh, drain;
    Resonator thump(rate, 55.0, 0.35), thump2(rate, 95.0, 0.25);
    washHigh.SetHighPass(rate, 1200.0, 0.7);
    fizzHigh.SetHighPass(rate, 3000.0, 0.7);
    crashLow.SetLowPass(rate, 5500.0, 0.7);
    const SmoothNoise surge(1792, static_cast<std::size_t>(0.35 * rate), kWaveLength, false);

    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = random.Bipolar();
        const double before = Smooth(t / kBreak);  // 0 -> 1 as the wave builds
        const double after = t < kBreak ? 0.0 : t - kBreak;

        // The swell: a rumble that rises and opens up, then dies away after the break.
        swellLow1.SetLowPass(rate, 140.0 + 500.0 * before, 0.7);
        swellLow2.SetLowPass(rate, 160.0 + 600.0 * before, 0.7);
        const double swellLevel = t < kBreak ? 0.08 + 0.55 * before * before : 0.63 * std::exp(-after / 1.1);
        double s = swellLevel * 2.2 * swellLow2.Process(swellLow1.Process(x));

        // The lip curling over: a brightening hiss that peaks just before the crash.
        lip.SetBandPass(rate, 400.0 + 1400.0 * before, 0.8);
        const double lipLevel = t < kBreak ? std::pow(before, 3.0) : std::exp(-after / 0.15);
        s += 0.6 * lipLevel * lip.Process(x);

        // The crash.
        if (t >= kBreak) {
            const double hit = std::min(1.0, after / 0.05) * std::exp(-after / 0.7);
            s += 1.1 * hit * crashLow.Process(x);
            const double kick = after < 0.04 ? x * (1.0 - after / 0.04) : 0.0;
            s += 1.2 * thump.Process(kick) + 0.8 * thump2.Process(kick);
        }

        // The wash: hiss running up the sand, with the fizz of bursting bubbles.
        if (t >= kBreak - 0.1) {
            const double w = t - (kBreak - 0.1);
            const double washLevel =
                Smooth(w / 0.6) * std::exp(-std::max(0.0, w - 0.6) / 1.7) * (0.85 + 0.15 * surge.At(i));
            washBand.SetBandPass(rate, 3200.0 - 1500.0 * Smooth((w - 0.6) / 4.0), 0.7);
            s += 0.5 * washLevel * (washHigh.Process(x) * 0.6 + washBand.Process(x));
            const double fizzChance = 0.04 * washLevel;
            const double pop = random.Unit() < fizzChance ? random.Bipolar() : 0.0;
            s += 0.5 * washLevel * fizzHigh.Process(pop);
        }

        // The backwash: water draining down the beach, a soft low swish late on.
        const double back = Smooth((t - 5.4) / 1.0) * (1.0 - Smooth((t - 6.6) / 1.7));
        drain.SetBandPass(rate, 500.0 + 250.0 * back, 0.7);
        s += 0.12 * back * drain.Process(x);

        wave[i] = s;
    }
    RemoveDc(wave);
    FadeEdges(wave, static_cast<std::size_t>(0.2 * rate), static_cast<std::size_t>(0.5 * rate));
    NormalizePeak(wave, -3.0);
    return wave;
}

}  // namespace gen_sounds
