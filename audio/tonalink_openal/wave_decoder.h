#pragma once
// Decodes a RIFF WAVE image held in memory (16-bit PCM, GSM 6.10, MPEG layer 3) to 16-bit PCM.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonalink_openal {

struct PcmClip {
    int channels = 0;                   // 1 or 2
    int sampleRate = 0;                 // frames per second
    std::vector<std::int16_t> samples;  // interleaved

    [[nodiscard]] std::size_t Frames() const {
        return channels == 0 ? 0 : samples.size() / static_cast<std::size_t>(channels);
    }
};

// Nothing for anything that is not a readable WAVE with one or two channels and at least one
// frame. The bytes are only read, never past their end.
[[nodiscard]] std::optional<PcmClip> DecodeWave(std::span<const std::uint8_t> bytes);

// True when the bytes begin like a RIFF WAVE file.
[[nodiscard]] bool LooksLikeWave(std::span<const std::uint8_t> bytes);

}  // namespace tonalink_openal
