#include "audio/tonalink_openal/wave_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/made_ahead.h"

namespace tonalink_openal {
namespace {

// A read-only cursor over the image, as libsndfile's virtual I/O asks for it.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(reader->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = reader->position + offset;
    if (whence == SEEK_END) target = size + offset;
    // The end itself is a valid target, from which Read returns 0. A refused seek leaves the
    // position where it was.
    if (target < 0 || target > size) return -1;
    reader->position = target;
    return target;
}

sf_count_t Read(void* destination, sf_count_t count, void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(reader->bytes.size());
    const sf_count_t available = std::max<sf_count_t>(0, size - reader->position);
    // With 10 bytes left a request for 4096 yields 10, and a negative request yields 0.
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, reader->bytes.data() + reader->position, static_cast<std::size_t>(taken));
        reader->position += taken;
    }
    return taken;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryReader*>(user)->position; }

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The waves asked for ahead and not yet taken, by the address and length of their bytes. Never
// destroyed: a program may end while its thread still decodes.
using WaveKey = std::pair<const std::uint8_t*, std::size_t>;
platform::MadeAhead<WaveKey, std::optional<PcmClip>>& Ahead() {
    static auto* const ahead = new platform::MadeAhead<WaveKey, std::optional<PcmClip>>;
    return *ahead;
}

}  // namespace

bool LooksLikeWave(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

std::optional<PcmClip> DecodeWave(std::span<const std::uint8_t> bytes) {
    if (!LooksLikeWave(bytes)) return std::nullopt;
    MemoryReader reader{bytes, 0};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    // Declared after reader, so the handle is closed while the reader it points to still exists.
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    if (!file) return std::nullopt;
    // The format word also carries the sample encoding, so only its container part is compared.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) return std::nullopt;
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 || info.samplerate > 384000) {
        return std::nullopt;
    }

    PcmClip clip;
    clip.channels = info.channels;
    clip.sampleRate = info.samplerate;
    // The header's frame count is a hint only: MPEG data in a WAVE reports more than it
    // decodes, and a damaged file may claim anything. Read until the decoder stops.
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    for (;;) {
        // Counts are in frames, not values: 100 stereo frames append 200 samples.
        const sf_count_t got = sf_readf_short(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    // The loop ends alike on end of data and on failure, so the error state tells them apart; a
    // clip that fails midway is dropped whole.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR || clip.samples.empty()) return std::nullopt;
    return clip;
}

void DecodeWaveAhead(std::span<const std::uint8_t> bytes) {
    Ahead().Start(WaveKey{bytes.data(), bytes.size()}, [bytes] { return DecodeWave(bytes); });
}

std::optional<PcmClip> TakeWave(std::span<const std::uint8_t> bytes) {
    if (auto decoded = Ahead().Take(WaveKey{bytes.data(), bytes.size()})) return std::move(*decoded);
    return DecodeWave(bytes);
}

}  // namespace tonalink_openal
