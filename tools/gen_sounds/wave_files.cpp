/*
 * Builds mono WAVE files in memory and writes them to disk. PCM needs just the chunk helpers,
 * while GSM is encoded by libsndfile, container included, into a MemoryFile. MP3 takes both paths:
 * libsndfile yields a bare frame stream, which is checked frame by frame and then wrapped in
 * chunks built here, because the block size and codec delay in the format chunk are read from the
 * frames. Failures in encoding or writing surface as exceptions.
 */
#include "tools/gen_sounds/wave_files.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace gen_sounds {
namespace {

// Clamping comes first so that a sample beyond full scale flattens at the limit instead of
// wrapping to the other sign. The scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767.
std::vector<short> ToPcm16(const Signal& signal) {
    std::vector<short> pcm(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        pcm[i] = static_cast<short>(std::lrint(std::clamp(signal[i], -1.0, 1.0) * 32767.0));
    return pcm;
}

// RIFF numbers are little-endian, so the low byte goes first whatever the host's byte order:
// 0x1234 is stored as 0x34 0x12.
void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(Bytes& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

// The stored size leaves out the pad byte: a body of 3 bytes records 3 but takes up 4.
void PutChunk(Bytes& out, std::string_view tag, const Bytes& body) {
    PutTag(out, tag);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) out.push_back(0);  // chunks start on even offsets
}

// The outer size counts "WAVE" and the padded chunks but not the 8 bytes of "RIFF" and the size
// itself, so the body is built first and measured.
Bytes Riff(const std::vector<std::pair<std::string_view, Bytes>>& chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const auto& [tag, bytes] : chunks) PutChunk(body, tag, bytes);
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A growable in-memory file for libsndfile's virtual I/O (the MP3 writer seeks back to
// fill in its tag frame when it closes).
struct MemoryFile {
    Bytes bytes;
    sf_count_t position = 0;

    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        MemoryFile& f = Of(self);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : Length(self);
        // A target before the start is held at 0. One past the end is kept as it is: Read then
        // finds nothing available, and Write fills the gap with zeros.
        f.position = std::max<sf_count_t>(0, base + offset);
        return f.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self) {
        MemoryFile& f = Of(self);
        const sf_count_t available = std::max<sf_count_t>(0, Length(self) - f.position);
        const sf_count_t n = std::min(count, available);
        std::memcpy(out, f.bytes.data() + f.position, static_cast<std::size_t>(n));
        f.position += n;
        return n;
    }
    static sf_count_t Write(const void* in, sf_count_t count, void* self) {
        MemoryFile& f = Of(self);
        // Overwrites what is already there and grows the buffer only for bytes past its end. With
        // 100 bytes held, 20 written at position 90 leave 110, while 20 written at position 0
        // leave 100.
        const auto end = static_cast<std::size_t>(f.position + count);
        if (f.bytes.size() < end) f.bytes.resize(end);
        std::memcpy(f.bytes.data() + f.position, in, static_cast<std::size_t>(count));
        f.position += count;
        return count;
    }
    static sf_count_t Tell(void* self) { return Of(self).position; }
    static MemoryFile& Of(void* self) { return *static_cast<MemoryFile*>(self); }
};

SF_VIRTUAL_IO MemoryIo() {
    return {MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
}

// Encodes the signal as one mono stream in the given libsndfile format and returns its bytes. A
// bit rate of 0 skips the compression settings, which is how GSM is written.
Bytes EncodeWithSndfile(const Signal& signal, int rate, int format, int kilobitsPerSecond) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    MemoryFile file;
    SF_VIRTUAL_IO io = MemoryIo();
    // libsndfile hands the last argument back to each callback as `self`, so `file` has to stay in
    // place until sf_close.
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr) throw std::runtime_error(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    if (kilobitsPerSecond > 0) {
        // libsndfile picks the bit rate from a compression level: for 16 kHz mono, 0.6
        // gives 64 kbit/s and 0.4 gives 96. The caller checks the frames it gets.
        int mode = SF_BITRATE_MODE_CONSTANT;
        double level = kilobitsPerSecond == 64 ? 0.6 : 0.4;
        // The settings must reach the encoder before the first samples do.
        if (!sf_command(sf, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) ||
            !sf_command(sf, SFC_SET_BITRATE_MODE, &mode, sizeof mode)) {
            sf_close(sf);
            throw std::runtime_error("libsndfile refuses the MP3 bit rate settings");
        }
    }
    const std::vector<short> pcm = ToPcm16(signal);
    const sf_count_t written = sf_write_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    // Closing flushes the encoder and completes the header, so the bytes are final only from here
    // on. It comes before the check so that a short write also releases the handle.
    const int closed = sf_close(sf);
    if (written != static_cast<sf_count_t>(pcm.size()) || closed != 0)
        throw std::runtime_error("libsndfile failed while encoding");
    return file.bytes;
}

// Layer III frame size in bytes from its four-byte header, or 0 when it is no frame header.
std::size_t Mp3FrameSize(const std::uint8_t* h, int* rateOut, int* kbpsOut) {
    // The header opens with eleven set sync bits, and the layer field holds 1 for Layer III.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) return 0;
    const int version = (h[1] >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    static constexpr int kKbpsV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kKbpsV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kRateV1[4] = {44100, 48000, 32000, 0};
    const int kbps = (version == 3 ? kKbpsV1 : kKbpsV2)[h[2] >> 4];
    int rate = kRateV1[(h[2] >> 2) & 3];
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    // The zeros in the tables mark the free and reserved codes, which give no computable size;
    // version 1 is reserved too.
    if (kbps == 0 || rate == 0 || version == 1) return 0;
    const int padding = (h[2] >> 1) & 1;
    *rateOut = rate;
    *kbpsOut = kbps;
    // For 64 kbit/s at 16 kHz (MPEG-2) this is 72 * 64 * 1000 / 16000 = 288 bytes, plus one if the
    // padding bit is set.
    return static_cast<std::size_t>((version == 3 ? 144 : 72) * kbps * 1000 / rate + padding);
}

}  // namespace

Bytes EncodePcm16Wave(const Signal& signal, int rate) {
    Bytes format;
    Put16(format, 1);  // PCM
    Put16(format, 1);  // mono
    Put32(format, static_cast<std::uint32_t>(rate));
    Put32(format, static_cast<std::uint32_t>(rate) * 2);  // bytes per second
    Put16(format, 2);                                     // bytes per sample frame
    Put16(format, 16);                                    // bits per sample
    Bytes data;
    // The cast through uint16_t keeps the two's complement bits of negative samples: -1 is stored
    // as 0xFF 0xFF.
    for (short s : ToPcm16(signal)) Put16(data, static_cast<std::uint16_t>(s));
    return Riff({{"fmt ", format}, {"data", data}});
}

Bytes EncodeGsmWave(const Signal& signal, int rate) {
    return EncodeWithSndfile(signal, rate, SF_FORMAT_WAV | SF_FORMAT_GSM610, 0);
}

Bytes EncodeMp3Wave(const Signal& signal, int rate, int kilobitsPerSecond) {
    const Bytes stream = EncodeWithSndfile(signal, rate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kilobitsPerSecond);

    // The stream must be whole constant-size frames (the first is LAME's "Info" frame,
    // which decoders play as silence and use to trim the encoder's delay and padding).
    std::size_t frameSize = 0;
    std::size_t codecDelay = 0;
    for (std::size_t at = 0; at < stream.size();) {
        int frameRate = 0, kbps = 0;
        // Fewer than four bytes left cannot hold a header, so a stray tail counts as size 0 and is
        // rejected below.
        const std::size_t size = at + 4 <= stream.size() ? Mp3FrameSize(&stream[at], &frameRate, &kbps) : 0;
        if (size == 0 || frameRate != rate || kbps != kilobitsPerSecond || (frameSize != 0 && size != frameSize) ||
            at + size > stream.size())
            throw std::runtime_error("the MP3 stream is not whole constant-bit-rate frames at the asked rate");
        if (at == 0) {
            // LAME's tag: encoder delay in the 12 bits after "LAME", version and 12 more bytes.
            const auto lame = std::search(stream.begin(), stream.begin() + static_cast<long>(size), std::begin("LAME"),
                                          std::end("LAME") - 1);
            const auto offset = static_cast<std::size_t>(lame - stream.begin());
            if (offset + 24 <= size)
                codecDelay = (static_cast<std::size_t>(stream[offset + 21]) << 4) | (stream[offset + 22] >> 4);
        }
        // Later frames are compared with this size, because the format chunk can state just one
        // block size for the whole stream.
        frameSize = size;
        at += size;
    }

    Bytes format;
    Put16(format, 0x55);  // MPEG layer 3
    Put16(format, 1);     // mono
    Put32(format, static_cast<std::uint32_t>(rate));
    Put32(format, static_cast<std::uint32_t>(kilobitsPerSecond * 1000 / 8));  // bytes per second
    Put16(format, 1);                                                         // block align
    Put16(format, 0);                                                         // bits per sample
    // The five fields that follow take 2 + 4 + 2 + 2 + 2 = 12 bytes; change this number along with
    // them.
    Put16(format, 12);                                                        // extension size
    Put16(format, 1);                                                         // id: MPEG
    Put32(format, 2);                                                         // flags: padding off
    Put16(format, static_cast<unsigned>(frameSize));                          // block size
    Put16(format, 1);                                                         // frames per block
    Put16(format, static_cast<unsigned>(codecDelay));                         // codec delay, samples
    Bytes fact;
    // The length of the input signal, not of the frames, which also hold the encoder's delay and
    // padding.
    Put32(fact, static_cast<std::uint32_t>(signal.size()));  // samples per channel
    return Riff({{"fmt ", format}, {"fact", fact}, {"data", stream}});
}

bool CanEncodeGsm() {
    // Asks libsndfile about the combination of format, rate and channels without opening a file,
    // so it can run before any output is made.
    SF_INFO info{0, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_GSM610, 0, 0};
    return sf_format_check(&info) != 0;
}

bool CanEncodeMp3() {
    SF_INFO info{0, 16000, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, 0};
    return sf_format_check(&info) != 0;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here as well, since the stream stays in its failed state and the
    // write does nothing. The folder must exist already, as opening a file does not create it.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace gen_sounds
