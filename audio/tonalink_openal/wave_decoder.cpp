#include "audio/tonalink_openal/wave_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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
    if (target < 0 || target > size) return -1;
    reader->position = target;
    return target;
}

sf_count_t Read(void* destination, sf_count_t count, void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(reader->bytes.size());
    const sf_count_t available = std::max<sf_count_t>(0, size - reader->position);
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

// The decodings asked for ahead and not yet taken, by the address and length of their bytes,
// done one after the other on one thread, which ends when none is left. The state is never
// destroyed: a program may end while that thread still decodes.
using WaveKey = std::pair<const std::uint8_t*, std::size_t>;
struct Ahead {
    std::mutex lock;
    std::map<WaveKey, std::future<std::optional<PcmClip>>> results;
    std::deque<std::pair<std::span<const std::uint8_t>, std::promise<std::optional<PcmClip>>>> queue;
    bool working = false;
};

Ahead& TheAhead() {
    static Ahead* const ahead = new Ahead;
    return *ahead;
}

void DecodeQueued() {
    Ahead& ahead = TheAhead();
    for (;;) {
        std::unique_lock<std::mutex> hold(ahead.lock);
        if (ahead.queue.empty()) {
            ahead.working = false;
            return;
        }
        auto next = std::move(ahead.queue.front());
        ahead.queue.pop_front();
        hold.unlock();
        next.second.set_value(DecodeWave(next.first));
    }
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
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    if (!file) return std::nullopt;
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
        const sf_count_t got = sf_readf_short(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR || clip.samples.empty()) return std::nullopt;
    return clip;
}

void DecodeWaveAhead(std::span<const std::uint8_t> bytes) {
    Ahead& ahead = TheAhead();
    const std::lock_guard<std::mutex> hold(ahead.lock);
    const WaveKey key{bytes.data(), bytes.size()};
    if (ahead.results.count(key) != 0) return;
    std::promise<std::optional<PcmClip>> result;
    auto future = result.get_future();
    if (!ahead.working) {
        try {
            std::thread(DecodeQueued).detach();
        } catch (const std::system_error&) {
            return;  // decoded when taken
        }
        ahead.working = true;
    }
    ahead.queue.emplace_back(bytes, std::move(result));
    ahead.results.emplace(key, std::move(future));
}

std::optional<PcmClip> TakeWave(std::span<const std::uint8_t> bytes) {
    std::future<std::optional<PcmClip>> decoded;
    {
        Ahead& ahead = TheAhead();
        const std::lock_guard<std::mutex> hold(ahead.lock);
        const auto found = ahead.results.find(WaveKey{bytes.data(), bytes.size()});
        if (found != ahead.results.end()) {
            decoded = std::move(found->second);
            ahead.results.erase(found);
        }
    }
    return decoded.valid() ? decoded.get() : DecodeWave(bytes);
}

}  // namespace tonalink_openal
