#pragma once
// Helpers that make a loop seamless by construction: sounds placed on a circle of samples,
// and filtered noise run round the circle twice so its filters start the loop in the state
// they end it in.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tools/gen_sounds/dsp.h"

namespace gen_sounds {

// Adds `sound` into `loop` from `start` on, wrapping past the end to the beginning.
void AddWrapped(Signal& loop, std::size_t start, const Signal& sound);

// Calls `shape(n, x)` for every sample n of a loop of `length` samples twice over, with the
// same input `x` (seeded white noise) each time, and keeps the second round. `shape` holds
// filter state; when its parameters depend only on n the result repeats seamlessly.
[[nodiscard]] Signal ShapeNoiseLoop(std::size_t length, std::uint64_t seed,
                                    const std::function<double(std::size_t, double)>& shape);

}  // namespace gen_sounds
