#pragma once
// The few signal-processing pieces the sound generators share. Samples are doubles in
// [-1, 1]; frequencies in hertz; times in seconds unless a name says samples.

#include <cstddef>
#include <vector>

namespace gen_sounds {

using Signal = std::vector<double>;

inline constexpr double kPi = 3.14159265358979323846;

// A second-order filter (direct form I) whose coefficients may change every sample.
class Biquad {
public:
    void SetLowPass(double rate, double frequency, double q);
    void SetHighPass(double rate, double frequency, double q);
    // Unity gain at the centre frequency.
    void SetBandPass(double rate, double frequency, double q);

    double Process(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// A decaying resonance (a struck or rubbed body): rings at `frequency` for about `decay` s.
class Resonator {
public:
    Resonator(double rate, double frequency, double decay);
    double Process(double x) {
        const double y = x + m_a1 * m_y1 - m_a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y * m_gain;
    }

private:
    double m_a1, m_a2, m_gain;
    double m_y1 = 0, m_y2 = 0;
};

// Smooth random motion: values in [-1, 1] joined by cosine steps every `step` samples,
// defined over `length` samples. A periodic curve repeats exactly every `length` samples
// (then `length` should be a multiple of `step`).
class SmoothNoise {
public:
    SmoothNoise(unsigned long long seed, std::size_t step, std::size_t length, bool periodic);
    [[nodiscard]] double At(std::size_t n) const;

private:
    std::vector<double> m_points;
    std::size_t m_step;
    bool m_periodic;
};

// Scales the signal so its largest magnitude is `peakDb` dB below full scale.
void NormalizePeak(Signal& signal, double peakDb);

// Raised-cosine fade in over the first and fade out over the last samples.
void FadeEdges(Signal& signal, std::size_t fadeIn, std::size_t fadeOut);

// Removes the mean, so nothing rests on a DC offset.
void RemoveDc(Signal& signal);

[[nodiscard]] double DbToGain(double db);

}  // namespace gen_sounds
