#include "audio/tonalink/riff_wave.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace tonalink::detail {
namespace {

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool IsTag(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

WaveParse ParseRiffWave(std::span<const std::uint8_t> image, CWaveSample& sample) {
    constexpr std::size_t kHeader = 12;  // "RIFF", size, "WAVE"
    constexpr std::size_t kChunkHeader = 8;
    constexpr std::size_t kFormatSize = 16;
    if (image.size() < kHeader || !IsTag(image.data(), "RIFF") || !IsTag(image.data() + 8, "WAVE")) {
        return WaveParse::Malformed;
    }
    // The RIFF size may claim more than is there; only the bytes present are read.
    std::size_t end = image.size();
    const std::uint64_t riffEnd = std::uint64_t(Read32(image.data() + 4)) + kChunkHeader;
    if (riffEnd < end) end = static_cast<std::size_t>(riffEnd);
    // A RIFF size too small to hold even the WAVE tag leaves no room for any chunk.
    if (end < kHeader) return WaveParse::Malformed;

    std::optional<std::span<const std::uint8_t>> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t at = kHeader;
    while (end - at >= kChunkHeader) {
        const std::uint8_t* chunk = image.data() + at;
        const std::uint64_t size = Read32(chunk + 4);
        if (size > end - at - kChunkHeader) return WaveParse::Malformed;
        const std::span<const std::uint8_t> body(chunk + kChunkHeader, static_cast<std::size_t>(size));
        if (IsTag(chunk, "fmt ") && !format) format = body;
        if (IsTag(chunk, "data") && !data) data = body;
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        const std::uint64_t next = at + kChunkHeader + size + (size & 1);
        if (next >= end) break;
        at = static_cast<std::size_t>(next);
    }
    if (!format || !data || format->size() < kFormatSize) return WaveParse::Malformed;

    const std::uint8_t* f = format->data();
    CWaveSample read;
    read.m_formatTag = Read16(f);
    read.m_channels = Read16(f + 2);
    read.m_samplesPerSec = Read32(f + 4);
    read.m_avgBytesPerSec = Read32(f + 8);
    read.m_blockAlign = Read16(f + 12);
    read.m_bitsPerSample = Read16(f + 14);
    if (read.m_channels == 0 || read.m_samplesPerSec == 0 || read.m_blockAlign == 0) return WaveParse::Malformed;
    try {
        read.m_data.assign(data->begin(), data->end());
    } catch (const std::bad_alloc&) {
        return WaveParse::OutOfMemory;
    }
    sample = std::move(read);
    return WaveParse::Ok;
}

}  // namespace tonalink::detail
