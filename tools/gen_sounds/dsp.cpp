/*
 * Supplies the filters, ringing resonators, random curves and finishing steps for generated
 * signals. The Biquad setters replace coefficients but leave the past samples alone, so a filter
 * can be retuned between Process calls without restarting. The finishing functions work in place
 * and their order matters: RemoveDc after FadeEdges would shift the faded ends off zero, and
 * NormalizePeak goes last because the other two can change the peak.
 */
#include "tools/gen_sounds/dsp.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/gen_sounds/random.h"

namespace gen_sounds {

// Coefficients after R. Bristow-Johnson's audio EQ cookbook.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    // Dividing by a0 makes the leading feedback coefficient 1, which is why Process has no term
    // for it.
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = a1 / a0;
    m_a2 = a2 / a0;
}

void Biquad::SetLowPass(double rate, double frequency, double q) {
    const double w = 2.0 * kPi * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetHighPass(double rate, double frequency, double q) {
    const double w = 2.0 * kPi * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    // These input coefficients sum to zero, so a constant input is blocked.
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandPass(double rate, double frequency, double q) {
    const double w = 2.0 * kPi * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Resonator::Resonator(double rate, double frequency, double decay) {
    // Pole radius from the time the ring takes to fall by 60 dB.
    const double r = std::exp(-6.9 / (decay * rate));
    m_a1 = 2.0 * r * std::cos(2.0 * kPi * frequency / rate);
    m_a2 = r * r;
    // The closer r is to 1, the more a ring builds up, so the output is scaled down to match.
    m_gain = 1.0 - r;
}

SmoothNoise::SmoothNoise(unsigned long long seed, std::size_t step, std::size_t length, bool periodic)
    : m_step(std::max<std::size_t>(step, 1)), m_periodic(periodic) {
    Random random(seed);
    // The two extra points give the last samples a right-hand neighbour: length 10 and step 4 make
    // 4 points, and sample 9 lies between points 2 and 3.
    const std::size_t count = periodic ? std::max<std::size_t>(length / m_step, 1) : length / m_step + 2;
    m_points.resize(count);
    for (double& p : m_points) p = random.Bipolar();
}

double SmoothNoise::At(std::size_t n) const {
    const std::size_t count = m_points.size();
    const std::size_t i = n / m_step;
    const double t = static_cast<double>(n % m_step) / static_cast<double>(m_step);
    // The cosine weight is flat at both ends, so the curve has no corners at its points.
    const double w = 0.5 - 0.5 * std::cos(kPi * t);
    const double a = m_points[m_periodic ? i % count : std::min(i, count - 1)];
    const double b = m_points[m_periodic ? (i + 1) % count : std::min(i + 1, count - 1)];
    return a + (b - a) * w;
}

void NormalizePeak(Signal& signal, double peakDb) {
    double peak = 0.0;
    for (double s : signal) peak = std::max(peak, std::abs(s));
    // A silent or empty signal is left alone, which avoids dividing by zero.
    if (peak <= 0.0) return;
    const double gain = DbToGain(peakDb) / peak;
    for (double& s : signal) s *= gain;
}

void FadeEdges(Signal& signal, std::size_t fadeIn, std::size_t fadeOut) {
    const std::size_t n = signal.size();
    for (std::size_t i = 0; i < fadeIn && i < n; ++i)
        signal[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fadeIn));
    // Counts back from the end, so the very last sample is multiplied by 0.
    for (std::size_t i = 0; i < fadeOut && i < n; ++i)
        signal[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fadeOut));
}

void RemoveDc(Signal& signal) {
    if (signal.empty()) return;
    const double mean = std::accumulate(signal.begin(), signal.end(), 0.0) / static_cast<double>(signal.size());
    for (double& s : signal) s -= mean;
}

// Amplitude decibels, hence 20: -20 dB gives 0.1.
double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace gen_sounds
