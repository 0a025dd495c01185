/*
 * Mixes one-shot sounds into a circular buffer and renders filtered noise that meets itself at the
 * wrap.
 */
#include "tools/gen_sounds/loop_buffer.h"

#include "tools/gen_sounds/random.h"

namespace gen_sounds {

void AddWrapped(Signal& loop, std::size_t start, const Signal& sound) {
    // An empty loop would make the modulo below divide by zero.
    if (loop.empty()) return;
    for (std::size_t i = 0; i < sound.size(); ++i) loop[(start + i) % loop.size()] += sound[i];
}

Signal ShapeNoiseLoop(std::size_t length, std::uint64_t seed, const std::function<double(std::size_t, double)>& shape) {
    Signal noise(length);
    Random random(seed);
    for (double& x : noise) x = random.Bipolar();
    Signal out(length, 0.0);
    for (int round = 0; round < 2; ++round)
        for (std::size_t n = 0; n < length; ++n) {
            const double y = shape(n, noise[n]);
            // Round 0 only warms up the filters' state.
            if (round == 1) out[n] = y;
        }
    return out;
}

}  // namespace gen_sounds
