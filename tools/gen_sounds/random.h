#pragma once
// A small seeded random source, so every generated sound is the same on every run and
// on every machine (std::rand and the standard distributions differ between libraries).

#include <cstdint>

namespace gen_sounds {

// splitmix64: tiny, fast and good enough for noise and event placement.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1): white noise.
    double Bipolar() { return 2.0 * Unit() - 1.0; }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t m_state;
};

}  // namespace gen_sounds
