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

// Starts decoding these bytes on a thread of their own, for TakeWave to take the result later.
// Nothing when they were started already or the system refuses the thread (TakeWave then decodes
// them itself). The bytes must stay where they are until taken, or until the program ends.
void DecodeWaveAhead(std::span<const std::uint8_t> bytes);

// What DecodeWave gives for the bytes: the decoding DecodeWaveAhead started for these very bytes
// (waited for), once; else decoded now.
[[nodiscard]] std::optional<PcmClip> TakeWave(std::span<const std::uint8_t> bytes);

// True when the bytes begin like a RIFF WAVE file.
[[nodiscard]] bool LooksLikeWave(std::span<const std::uint8_t> bytes);

}  // namespace tonalink_openal
