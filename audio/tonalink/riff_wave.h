#pragma once
// Reading a RIFF WAVE image into an instrument's sample buffer.

#include <cstdint>
#include <span>

#include "audio/tonalink/wave_sample.h"

namespace tonalink::detail {

enum class WaveParse { Ok, Malformed, OutOfMemory };

// Reads the format and the data chunk of image into sample. Every length is checked against the
// bytes that are there; a malformed image leaves sample untouched.
[[nodiscard]] WaveParse ParseRiffWave(std::span<const std::uint8_t> image, CWaveSample& sample);

}  // namespace tonalink::detail
