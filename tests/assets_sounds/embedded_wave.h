#pragma once
// Test helpers: the chunks of a RIFF WAVE held in memory, and its samples decoded by
// libsndfile straight from those bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace assets_test {

using Bytes = std::span<const std::uint8_t>;

[[nodiscard]] std::uint32_t Little32(Bytes b, std::size_t at);
[[nodiscard]] std::uint16_t Little16(Bytes b, std::size_t at);

// The top-level chunks of a RIFF WAVE by tag, or nothing when the RIFF frame is broken
// (wrong magic, a size that disagrees with the bytes, a chunk running past the end).
[[nodiscard]] std::optional<std::map<std::string, Bytes>> WaveChunks(Bytes file);

struct Decoded {
    int rate = 0;
    int channels = 0;
    int format = 0;              // libsndfile's major | subtype
    long long headerFrames = 0;  // what libsndfile's header says
    std::vector<short> samples;  // read until the decoder has no more
};

// Decodes from memory through libsndfile's virtual I/O; nothing when it refuses the bytes
// or reports an error by the end.
[[nodiscard]] std::optional<Decoded> DecodeWithSndfile(Bytes file);

}  // namespace assets_test
