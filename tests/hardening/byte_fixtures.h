#pragma once
// Resources built byte by byte for the bad-input tests: a valid file of each kind, and the
// helpers that damage it (cut it short, patch a header field).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace hardening {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& b, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) b.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void PutBe(Bytes& b, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) b.at(at + i) = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
}
inline void AppendLe(Bytes& b, std::uint32_t value, int count) {
    b.resize(b.size() + count);
    PutLe(b, b.size() - count, value, count);
}
inline void AppendText(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
inline Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Uncompressed 32-bit TGA, 2 x 2, bottom-left origin, with the TGA 2.0 footer.
inline Bytes ValidTga() {
    Bytes b(18, 0);
    b[2] = 2;
    PutLe(b, 12, 2, 2);
    PutLe(b, 14, 2, 2);
    b[16] = 32;
    b[17] = 8;
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<std::uint8_t>(10 * i));
    AppendLe(b, 0, 4);
    AppendLe(b, 0, 4);
    AppendText(b, "TRUEVISION-XFILE.");
    b.push_back(0);
    return b;
}

// Headerless 24-bit bitmap, 3 x 2: rows of 9 pixel bytes and 3 of padding.
inline Bytes ValidDib() {
    Bytes b(40, 0);
    PutLe(b, 0, 40, 4);
    PutLe(b, 4, 3, 4);
    PutLe(b, 8, 2, 4);
    PutLe(b, 12, 1, 2);
    PutLe(b, 14, 24, 2);
    PutLe(b, 20, 24, 4);
    for (int i = 0; i < 24; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

// 16-bit PCM mono RIFF WAVE at 22,050 Hz of `samples` samples.
inline Bytes ValidWave(std::uint32_t samples = 64) {
    Bytes b;
    AppendText(b, "RIFF");
    AppendLe(b, 36 + samples * 2, 4);
    AppendText(b, "WAVEfmt ");
    AppendLe(b, 16, 4);
    AppendLe(b, 1, 2);  // PCM
    AppendLe(b, 1, 2);  // mono
    AppendLe(b, 22050, 4);
    AppendLe(b, 44100, 4);
    AppendLe(b, 2, 2);
    AppendLe(b, 16, 2);
    AppendText(b, "data");
    AppendLe(b, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) AppendLe(b, (i * 997) & 0x7FFF, 2);
    return b;
}
// Offsets of the wave's header fields.
inline constexpr std::size_t kWaveRiffSize = 4, kWaveFmtSize = 16, kWaveFormatTag = 20, kWaveChannels = 22,
                             kWaveRate = 24, kWaveBlockAlign = 32, kWaveBits = 34, kWaveDataSize = 40,
                             kWaveHeaderBytes = 44;

// Format 1 Standard MIDI File of two tracks: tempo, then a program change and one note.
inline Bytes ValidMidi() {
    Bytes b;
    AppendText(b, "MThd");
    b.insert(b.end(), {0, 0, 0, 6, 0, 1, 0, 2, 0, 96});
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes notes = {0x00, 0xC0, 0x18, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    for (const Bytes* track : {&tempo, &notes}) {
        AppendText(b, "MTrk");
        b.insert(b.end(), {0, 0, 0, static_cast<std::uint8_t>(track->size())});
        b.insert(b.end(), track->begin(), track->end());
    }
    return b;
}
// Offsets in the MIDI file: header length, format, track count, division, first track's length.
inline constexpr std::size_t kMidiHeaderLength = 4, kMidiFormat = 8, kMidiTracks = 10, kMidiDivision = 12,
                             kMidiFirstTrackLength = 18, kMidiFirstEvent = 22;

// A copy of some bytes that ends exactly where a page without access begins, so that a read
// past the end faults at once, with or without a sanitizer.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes& bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_mapped = (bytes.size() + page - 1) / page * page + page;
        void* base = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
        m_base = static_cast<std::uint8_t*>(base);
        mprotect(m_base + m_mapped - page, page, PROT_NONE);
        m_begin = m_base + m_mapped - page - bytes.size();
        if (!bytes.empty()) std::memcpy(m_begin, bytes.data(), bytes.size());
        m_size = bytes.size();
    }
    ~GuardedBytes() { munmap(m_base, m_mapped); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    [[nodiscard]] const std::uint8_t* data() const { return m_begin; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return {m_begin, m_size}; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_begin = nullptr;
    std::size_t m_mapped = 0;
    std::size_t m_size = 0;
};

// Makes `table` the resources the program sees while it lives.
class ResourceScope {
public:
    explicit ResourceScope(std::vector<platform::EmbeddedResource> table) : m_table(std::move(table)) {
        platform::SetResourceTableForTesting(m_table);
    }
    ~ResourceScope() { platform::SetResourceTableForTesting({}); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

private:
    std::vector<platform::EmbeddedResource> m_table;
};

// A resource of the table; an empty one is there, with no bytes (not the same as absent).
inline platform::EmbeddedResource Entry(const char* type, int id, const Bytes& bytes) {
    static const std::uint8_t kNothing = 0;
    const std::uint8_t* begin = bytes.empty() ? &kNothing : bytes.data();
    return {type, id, begin, begin + bytes.size()};
}
inline platform::EmbeddedResource Entry(const char* type, int id, const GuardedBytes& bytes) {
    return {type, id, bytes.data(), bytes.data() + bytes.size()};
}

// A RIFF chunk: its four-letter name, its size, its bytes.
inline void AppendChunk(Bytes& b, std::string_view id, const Bytes& data) {
    AppendText(b, id);
    AppendLe(b, static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
}
inline Bytes List(std::string_view kind, const Bytes& body) {
    Bytes b;
    AppendText(b, kind);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
inline Bytes Named(std::string_view name, std::size_t length) {
    Bytes b(length, 0);
    std::memcpy(b.data(), name.data(), std::min(name.size(), length));
    return b;
}

// The smallest soundfont the synthesizer plays: `presets` presets (plus the terminal one), all
// of one instrument holding one 100-frame sample of silence.
inline Bytes ValidSoundfont(std::uint32_t presets = 1) {
    Bytes info;
    Bytes version;
    AppendLe(version, 2, 2);
    AppendLe(version, 1, 2);
    AppendChunk(info, "ifil", version);
    AppendChunk(info, "isng", Named("EMU8000", 8));
    AppendChunk(info, "INAM", Named("tiny", 6));
    Bytes sdta;
    AppendChunk(sdta, "smpl", Bytes(2 * (100 + 46), 0));
    Bytes phdr, pbag, pgen, inst, ibag, igen, shdr;
    for (std::uint32_t i = 0; i <= presets; ++i) {
        const Bytes name = Named(i < presets ? "preset" : "EOP", 20);
        phdr.insert(phdr.end(), name.begin(), name.end());
        AppendLe(phdr, i < presets ? i % 128 : 0, 2);  // preset number
        AppendLe(phdr, i < presets ? i / 128 : 0, 2);  // bank
        AppendLe(phdr, i, 2);                          // first zone
        for (int field = 0; field < 3; ++field) AppendLe(phdr, 0, 4);
        AppendLe(pbag, i, 2);  // first generator
        AppendLe(pbag, 0, 2);
        AppendLe(pgen, i < presets ? 41 : 0, 2);  // instrument 0
        AppendLe(pgen, 0, 2);
    }
    for (std::uint32_t i = 0; i <= 1; ++i) {
        const Bytes name = Named(i == 0 ? "instrument" : "EOI", 20);
        inst.insert(inst.end(), name.begin(), name.end());
        AppendLe(inst, i, 2);
        AppendLe(ibag, i, 2);
        AppendLe(ibag, 0, 2);
        AppendLe(igen, i == 0 ? 53 : 0, 2);  // sample 0
        AppendLe(igen, 0, 2);
        const Bytes sample = Named(i == 0 ? "silence" : "EOS", 20);
        shdr.insert(shdr.end(), sample.begin(), sample.end());
        for (std::uint32_t field : {0u, 100u, 10u, 90u, 44100u}) AppendLe(shdr, i == 0 ? field : 0, 4);
        AppendLe(shdr, i == 0 ? 60 : 0, 1);  // original key
        AppendLe(shdr, 0, 1);
        AppendLe(shdr, 0, 2);
        AppendLe(shdr, i == 0 ? 1 : 0, 2);  // mono
    }
    Bytes pdta;
    AppendChunk(pdta, "phdr", phdr);
    AppendChunk(pdta, "pbag", pbag);
    AppendChunk(pdta, "pmod", Bytes(10, 0));
    AppendChunk(pdta, "pgen", pgen);
    AppendChunk(pdta, "inst", inst);
    AppendChunk(pdta, "ibag", ibag);
    AppendChunk(pdta, "imod", Bytes(10, 0));
    AppendChunk(pdta, "igen", igen);
    AppendChunk(pdta, "shdr", shdr);
    Bytes body;
    AppendText(body, "sfbk");
    AppendChunk(body, "LIST", List("INFO", info));
    AppendChunk(body, "LIST", List("sdta", sdta));
    AppendChunk(body, "LIST", List("pdta", pdta));
    Bytes file;
    AppendChunk(file, "RIFF", body);
    return file;
}

}  // namespace hardening
