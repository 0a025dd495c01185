/*
 * Takes a WAVE file held in memory apart in two independent ways: by walking its RIFF chunks
 * directly, and by decoding it to 16-bit samples with libsndfile. The decoder reaches the bytes
 * through callbacks on a small cursor object instead of through a file on disk. Both routes return
 * an empty optional when the data does not hold together.
 */
#include "tests/assets_sounds/embedded_wave.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace assets_test {

// Each byte is widened to unsigned before shifting, so a high top byte cannot land in the sign bit
// of an int. The caller ensures that four bytes are available.
std::uint32_t Little32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Little16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

std::optional<std::map<std::string, Bytes>> WaveChunks(Bytes file) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size leaves out its own 8 leading bytes, so a 44-byte file states 36. The sum is
    // done in 64 bits so that a huge stated size cannot wrap round and match.
    if (Little32(file, 4) + 8ull != file.size()) return std::nullopt;
    std::map<std::string, Bytes> chunks;
    for (std::size_t at = 12; at < file.size();) {
        if (at + 8 > file.size()) return std::nullopt;
        const std::uint32_t size = Little32(file, at + 4);
        if (at + 8 + size > file.size()) return std::nullopt;
        // The views point into the caller's bytes, which must outlive the map. For a repeated
        // chunk id, emplace keeps the first.
        chunks.emplace(std::string(reinterpret_cast<const char*>(file.data() + at), 4), file.subspan(at + 8, size));
        // Chunks start on even offsets: one of 5 data bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return chunks;
}

namespace {

struct Reader {
    Bytes bytes;
    sf_count_t position = 0;
    static Reader& Of(void* self) { return *static_cast<Reader*>(self); }
    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        Reader& r = Of(self);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r.position : Length(self);
        // Keeps the position between 0 and the length, so the remaining count in Read is never
        // negative.
        r.position = std::clamp<sf_count_t>(base + offset, 0, Length(self));
        return r.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self) {
        Reader& r = Of(self);
        const sf_count_t n = std::min(count, Length(self) - r.position);
        std::memcpy(out, r.bytes.data() + r.position, static_cast<std::size_t>(n));
        r.position += n;
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return Of(self).position; }
};

}  // namespace

std::optional<Decoded> DecodeWithSndfile(Bytes file) {
    // libsndfile keeps a pointer to this object, so it has to live until sf_close.
    Reader reader{file};
    SF_VIRTUAL_IO io{Reader::Length, Reader::Seek, Reader::Read, Reader::Write, Reader::Tell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (sf == nullptr) return std::nullopt;
    Decoded out{info.samplerate, info.channels, info.format, static_cast<long long>(info.frames), {}};
    // A frame is one sample for each channel, so 4096 frames need 4096 times the channel count.
    std::vector<short> block(4096 * static_cast<std::size_t>(std::max(info.channels, 1)));
    sf_count_t frames;
    while ((frames = sf_readf_short(sf, block.data(), 4096)) > 0)
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + frames * info.channels);
    // The program's decoder refuses a file that ends in a decoding error, so this does too.
    const bool clean = sf_error(sf) == SF_ERR_NO_ERROR;
    // The error state is read before this call because the handle is gone afterwards.
    sf_close(sf);
    if (!clean) return std::nullopt;
    return out;
}

}  // namespace assets_test
