// Gull cries: a harmonic tone whose pitch glides up and falls away, shaped by two moving
// resonances (bright "ee" to darker "ow"), made harsh by a subharmonic rasp and pitch jitter.

#include <algorithm>
#include <cmath>

#include "tools/gen_sounds/random.h"
#include "tools/gen_sounds/sounds.h"

namespace gen_sounds {
namespace {

struct CryNote {
    double start, length;                   // s
    double startHz, peakHz, endHz, peakAt;  // pitch contour; peakAt in 0..1 of the note
    double brightHz, darkHz;                // first resonance at the start and at the end
    double rasp;                            // 0..1, subharmonic roughness at the note's end
    double loudness;                        // linear
};

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

double Gauss(double f, double centre, double width) {
    const double d = (f - centre) / width;
    return std::exp(-d * d);
}

void AddCryNote(Signal& out, const CryNote& note, std::uint64_t seed) {
    const double rate = kEffectRate;
    const auto first = static_cast<std::size_t>(note.start * rate);
    const auto count = static_cast<std::size_t>(note.length * rate);
    const SmoothNoise jitter(seed, static_cast<std::size_t>(0.0025 * rate), count, false);
    const SmoothNoise shimmer(seed + 1, static_cast<std::size_t>(0.011 * rate), count, false);
    // Fast, irregular flutter of pitch and loudness: the harsh grain of a gull's voice.
    const SmoothNoise flutter(seed + 3, static_cast<std::size_t>(0.0008 * rate), count, false);
    const SmoothNoise roughness(seed + 4, static_cast<std::size_t>(0.0015 * rate), count, false);
    Random random(seed + 2);
    Biquad breath;
    double phase = 0.0;  // radians of the fundamental
    constexpr int kMaxHarmonic = 24;
    double harmonicPhase[kMaxHarmonic + 1];
    for (double& p : harmonicPhase) p = random.Range(0.0, 2.0 * kPi);

    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        double f0 = t < note.peakAt
                        ? note.startHz + (note.peakHz - note.startHz) * Smooth(t / note.peakAt)
                        : note.peakHz + (note.endHz - note.peakHz) * Smooth((t - note.peakAt) / (1.0 - note.peakAt));
        f0 *= 1.0 + 0.03 * jitter.At(i) + 0.012 * flutter.At(i);
        phase += 2.0 * kPi * f0 / rate;

        // Vowel: the resonances slide from bright to dark as the pitch falls.
        const double vowel = Smooth(std::clamp((t - note.peakAt * 0.6) / (1.0 - note.peakAt * 0.6), 0.0, 1.0));
        const double f1 = note.brightHz + (note.darkHz - note.brightHz) * vowel;
        const double f2 = f1 * 1.6 + 500.0;
        const double rasp = note.rasp * (0.25 + 0.75 * vowel);

        double s = 0.0;
        for (int k = 1; k <= kMaxHarmonic; ++k) {
            const double f = k * f0;
            if (f > 10000.0) break;
            const double gain = 0.08 / k + Gauss(f, f1, 650.0) + 0.55 * Gauss(f, f2, 900.0);
            s += gain * std::sin(k * phase + harmonicPhase[k]);
            // Half-harmonics: the voice splitting into a raspy, period-doubled squawk.
            const double fh = (k - 0.5) * f0;
            s += rasp * 0.8 * (Gauss(fh, f1, 700.0) + 0.3 / k) * std::sin((k - 0.5) * phase + harmonicPhase[k]);
        }
        breath.SetBandPass(rate, f1, 2.0);
        s += (0.3 + 0.5 * rasp) * breath.Process(random.Bipolar());

        // Fast onset, a little swell at the top of the pitch, a soft close.
        const double attack = Smooth(std::min(1.0, t * note.length / 0.018));
        const double release = Smooth(std::min(1.0, (1.0 - t) * note.length / 0.07));
        const double swell = 0.75 + 0.25 * Gauss(t, note.peakAt, 0.35);
        const double grain = 1.0 + 0.12 * shimmer.At(i) + 0.3 * rasp * roughness.At(i);
        out[first + i] += note.loudness * attack * release * swell * grain * s;
    }
}

Signal Finish(Signal signal) {
    RemoveDc(signal);
    FadeEdges(signal, 64, 256);
    NormalizePeak(signal, -3.0);
    return signal;
}

}  // namespace

Signal MakeLongGullCry() {
    Signal out(kLongCryLength, 0.0);
    AddCryNote(out, {0.010, 0.600, 950.0, 1850.0, 780.0, 0.30, 2700.0, 1350.0, 0.8, 1.0}, 1231);
    AddCryNote(out, {0.640, 0.140, 1250.0, 1500.0, 1050.0, 0.35, 2500.0, 1800.0, 0.5, 0.55}, 1232);
    return Finish(std::move(out));
}

Signal MakeLaughingGullCry() {
    Signal out(kLaughCryLength, 0.0);
    AddCryNote(out, {0.010, 0.190, 1350.0, 1700.0, 1050.0, 0.30, 2500.0, 1700.0, 0.6, 0.85}, 1261);
    AddCryNote(out, {0.240, 0.190, 1300.0, 1620.0, 980.0, 0.30, 2450.0, 1650.0, 0.65, 0.95}, 1262);
    AddCryNote(out, {0.470, 0.240, 1250.0, 1560.0, 880.0, 0.28, 2400.0, 1500.0, 0.75, 1.0}, 1263);
    return Finish(std::move(out));
}

}  // namespace gen_sounds
