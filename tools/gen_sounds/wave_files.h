#pragma once
// RIFF WAVE encoders for the generated sounds: 16-bit PCM, GSM 6.10 and MPEG layer III.
// Every encoder returns the whole file; none writes a time stamp, so equal input gives
// equal bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gen_sounds/dsp.h"

namespace gen_sounds {

using Bytes = std::vector<std::uint8_t>;

// Samples in [-1, 1], mono. Values outside are clipped.
[[nodiscard]] Bytes EncodePcm16Wave(const Signal& signal, int rate);
// GSM 6.10 in WAVE (format tag 0x31, with a fact chunk), through libsndfile.
[[nodiscard]] Bytes EncodeGsmWave(const Signal& signal, int rate);
// Constant-bit-rate MPEG layer III (through libsndfile and LAME) in WAVE: format tag 0x55
// with the MPEG layer 3 format extension and a fact chunk.
[[nodiscard]] Bytes EncodeMp3Wave(const Signal& signal, int rate, int kilobitsPerSecond);

// Whether this libsndfile can write GSM 6.10 in WAVE and MPEG layer III.
[[nodiscard]] bool CanEncodeGsm();
[[nodiscard]] bool CanEncodeMp3();

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace gen_sounds
