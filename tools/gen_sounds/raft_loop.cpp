// The raft: small waves slapping the logs (a bright splash, a hollow knock of wood, a
// slosh and a few droplets), a quiet bed of moving water, and now and then a creak of the
// lashings: stick-slip pulses ringing the wood's resonances.

#include <algorithm>
#include <cmath>

#include "tools/gen_sounds/loop_buffer.h"
#include "tools/gen_sounds/random.h"
#include "tools/gen_sounds/sounds.h"

namespace gen_sounds {
namespace {

constexpr double kRate = kEffectRate;

std::size_t Samples(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Mixes `part` into `into` with its peak at `level`.
void MixAtPeak(Signal& into, Signal part, double level) {
    NormalizePeak(part, 20.0 * std::log10(level));
    for (std::size_t i = 0; i < into.size() && i < part.size(); ++i) into[i] += part[i];
}

Signal MakeLap(Random& random, double strength) {
    const double length = random.Range(0.7, 1.0);  // s
    const std::size_t count = Samples(length);
    Signal splash(count, 0.0), slosh(count, 0.0), knock(count, 0.0), drops(count, 0.0);
    Biquad splashBand, splashHigh, splashTop, sloshLow1, sloshLow2;
    splashHigh.SetHighPass(kRate, 300.0, 0.7);
    splashTop.SetLowPass(kRate, 3500.0, 0.7);  // lapping, not spray: little above a few kHz
    Resonator wood(kRate, random.Range(170.0, 240.0), 0.07);
    Resonator wood2(kRate, random.Range(380.0, 460.0), 0.04);
    const double splashHz = random.Range(1100.0, 1600.0);
    const double attack = random.Range(0.03, 0.06);  // s: the water running up the log
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double rise = std::sin(0.5 * kPi * std::min(1.0, t / attack));
        const double x = random.Bipolar();
        // The slap and spray: bright noise, falling in pitch as the water drops back.
        splashBand.SetBandPass(kRate, splashHz * (1.0 - 0.45 * std::min(1.0, t / 0.3)), 0.8);
        splash[i] = splashTop.Process(splashHigh.Process(splashBand.Process(x))) * rise * std::exp(-t / 0.11);
        // The slosh along the logs, gurgling as it goes.
        sloshLow1.SetLowPass(kRate, 900.0 - 450.0 * std::min(1.0, t / 0.6), 0.9);
        sloshLow2.SetLowPass(kRate, 1100.0 - 450.0 * std::min(1.0, t / 0.6), 0.9);
        const double gurgle = 0.65 + 0.35 * std::sin(2.0 * kPi * 7.0 * t + 3.0 * std::sin(2.0 * kPi * 2.3 * t));
        slosh[i] = sloshLow2.Process(sloshLow1.Process(x)) * rise * std::exp(-t / 0.3) * gurgle;
        // The hollow knock of the water's weight on the wood.
        const double hit = t < attack ? x * rise : 0.0;
        knock[i] = wood.Process(hit) + 0.6 * wood2.Process(hit);
    }
    // Droplets falling back: short rising chirps, as small air pockets ring and close.
    const int dropCount = 2 + static_cast<int>(random.Unit() * 4.0);
    for (int d = 0; d < dropCount; ++d) {
        const std::size_t at = Samples(random.Range(0.12, length - 0.1));
        const double f0 = random.Range(700.0, 1700.0);
        const double dur = random.Range(0.015, 0.04);
        const double level = random.Range(0.4, 1.0);
        double phase = 0.0;
        for (std::size_t i = 0; i < Samples(dur) && at + i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            phase += 2.0 * kPi * f0 * (1.0 + 1.5 * t / dur) / kRate;
            drops[at + i] += level * std::sin(phase) * std::exp(-t / (dur * 0.35)) * std::min(1.0, t / 0.001);
        }
    }
    Signal lap(count, 0.0);
    MixAtPeak(lap, splash, 0.55 * strength);
    MixAtPeak(lap, slosh, 0.75 * strength);
    MixAtPeak(lap, knock, 0.3 * strength);
    MixAtPeak(lap, drops, 0.12 * strength);
    FadeEdges(lap, 16, Samples(0.08));
    return lap;
}

Signal MakeCreak(Random& random, double length, double level) {
    Signal creak(Samples(length), 0.0);
    // The wood's body: a few resonances with short rings.
    Resonator modes[] = {
        Resonator(kRate, random.Range(380.0, 430.0), 0.05), Resonator(kRate, random.Range(820.0, 900.0), 0.04),
        Resonator(kRate, random.Range(1450.0, 1600.0), 0.03), Resonator(kRate, random.Range(2300.0, 2600.0), 0.02)};
    const double modeGain[] = {1.0, 0.8, 0.55, 0.3};
    const double startHz = random.Range(22.0, 35.0), topHz = random.Range(55.0, 80.0);
    double untilNext = 0.0;  // samples to the next slip
    for (std::size_t i = 0; i < creak.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(creak.size());
        double pulse = 0.0;
        if (untilNext <= 0.0) {
            // The slip rate rises as the rope tightens and eases off again.
            const double hz = startHz + (topHz - startHz) * std::sin(kPi * t);
            untilNext += kRate / hz * random.Range(0.85, 1.15);
            pulse = random.Range(0.6, 1.0);
        }
        untilNext -= 1.0;
        const double x = pulse + 0.02 * random.Bipolar();
        double s = 0.0;
        for (int m = 0; m < 4; ++m) s += modeGain[m] * modes[m].Process(x);
        creak[i] = s * std::pow(std::sin(kPi * t), 0.7);
    }
    NormalizePeak(creak, 20.0 * std::log10(level));
    return creak;
}

}  // namespace

Signal MakeRaftLoop() {
    const std::size_t n = kRaftLoopLength;
    const double loopSeconds = static_cast<double>(n) / kRate;

    // The bed: low moving water that swells four times per loop.
    Biquad bedLow, bedBand;
    bedLow.SetLowPass(kRate, 420.0, 0.7);
    bedBand.SetBandPass(kRate, 900.0, 0.9);
    Signal loop = ShapeNoiseLoop(n, 1220, [&](std::size_t i, double x) {
        const double phase = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        const double swell = 0.6 + 0.25 * std::sin(4.0 * phase) + 0.15 * std::sin(7.0 * phase + 1.0);
        return swell * (0.5 * bedLow.Process(x) + 0.06 * bedBand.Process(x));
    });

    // Seven laps, evenly round the loop but each a little early or late (1.2 to 1.9 s apart).
    Random random(1221);
    constexpr int kLaps = 7;
    for (int lap = 0; lap < kLaps; ++lap) {
        const double t = (lap + 0.2) * loopSeconds / kLaps + random.Range(-0.17, 0.17);
        AddWrapped(loop, Samples(t), MakeLap(random, random.Range(0.55, 1.0)));
    }
    // Two creaks, one long and one short.
    AddWrapped(loop, Samples(2.9), MakeCreak(random, 0.75, 0.6));
    AddWrapped(loop, Samples(8.2), MakeCreak(random, 0.45, 0.45));

    RemoveDc(loop);
    NormalizePeak(loop, -6.0);
    return loop;
}

}  // namespace gen_sounds
