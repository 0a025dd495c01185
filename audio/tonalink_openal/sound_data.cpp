/*
 * Keeps a sound's data and turns a wave into OpenAL buffers, at most one mono and one native, made
 * once per device and then reused. A global count tells which device is current, and one mutex
 * guards both the count and the buffer names. Each request first forgets names from an earlier
 * device, then makes what is lacking, then may free the decoded samples. The wave's original bytes
 * stay, so that a new device can be served by decoding them again.
 */
#include "audio/tonalink_openal/sound_data.h"

#include <optional>

namespace tonalink_openal {
namespace {

// Counts the devices opened: buffer names are the device's own.
std::mutex g_deviceLock;
std::uint64_t g_device = 1;

}  // namespace

// The mutex is not recursive: a thread holding this lock must not call Upload or Buffer, nor drop
// the last reference to a sound.
std::unique_lock<std::mutex> SoundData::LockDevice() { return std::unique_lock(g_deviceLock); }

// The caller's lock is the proof that no buffer is being made meanwhile; with another mutex, or
// one already released, the count stays as it is.
void SoundData::NewDevice(const std::unique_lock<std::mutex>& held) {
    if (held.mutex() == &g_deviceLock && held.owns_lock()) ++g_device;
}

// Call with the lock held. The old names are dropped without being deleted, since the new device
// may have given the same numbers to other buffers.
void SoundData::FollowDevice() {
    if (m_device == g_device) return;
    m_device = g_device;
    m_monoBuffer = 0;
    m_nativeBuffer = 0;
}

std::shared_ptr<SoundData> SoundData::FromWave(PcmClip clip, std::span<const std::uint8_t> wave) {
    std::shared_ptr<SoundData> data(new SoundData());
    data->m_wave.assign(wave.begin(), wave.end());
    data->m_channels = clip.channels;
    data->m_rate = clip.sampleRate;
    // Read before the clip is moved away, and kept apart from it so that Seconds still answers
    // once the samples are gone.
    data->m_frames = clip.Frames();
    data->m_clip = std::move(clip);
    return data;
}

std::shared_ptr<SoundData> SoundData::FromMidiFile(std::span<const std::uint8_t> bytes, MidiFileSummary summary) {
    std::shared_ptr<SoundData> data(new SoundData());
    data->m_isMidi = true;
    data->m_midi.assign(bytes.begin(), bytes.end());
    data->m_summary = std::move(summary);
    return data;
}

SoundData::~SoundData() {
    std::lock_guard lock(g_deviceLock);
    if (m_device != g_device) return;  // the device that held them freed them
    if (m_monoBuffer != 0) alDeleteBuffers(1, &m_monoBuffer);
    if (m_nativeBuffer != 0) alDeleteBuffers(1, &m_nativeBuffer);
}

double SoundData::Seconds() const {
    if (m_isMidi || m_rate == 0) return 0.0;
    return static_cast<double>(m_frames) / m_rate;
}

// Makes the buffers ahead of the first playing: one for a mono wave, a downmix and the original
// for a stereo one.
void SoundData::Upload() {
    if (m_isMidi || m_channels == 0) return;
    std::lock_guard lock(g_deviceLock);
    FollowDevice();
    (void)MakeBuffer(true);
    if (m_channels != 1) (void)MakeBuffer(false);
    DropDecodedWhenUploaded();
}

ALuint SoundData::Buffer(bool mono) {
    if (m_channels == 0) return 0;
    std::lock_guard lock(g_deviceLock);
    FollowDevice();
    const ALuint buffer = MakeBuffer(mono);
    DropDecodedWhenUploaded();
    return buffer;
}

// Samples go only when the buffers the wave needs exist and its bytes can be decoded again.
// Swapping with an empty vector gives the memory back, which clear would not.
void SoundData::DropDecodedWhenUploaded() {
    if (m_wave.empty() || m_decodedAgain || m_monoBuffer == 0 || (m_channels != 1 && m_nativeBuffer == 0)) return;
    std::vector<std::int16_t>().swap(m_clip.samples);
}

// Needs the lock held and FollowDevice called first, or a stale name could be returned. Gives 0
// when there are no samples or OpenAL fails.
ALuint SoundData::MakeBuffer(bool mono) {
    const bool downmix = mono && m_channels == 2;
    // A mono wave uses the mono slot whichever way it is asked for, so it never gets two buffers.
    ALuint& slot = downmix || m_channels == 1 ? m_monoBuffer : m_nativeBuffer;
    if (slot != 0) return slot;
    if (m_clip.samples.empty() && !m_wave.empty()) {
        // The bytes decoded once before: they decode the same again.
        std::optional<PcmClip> again = DecodeWave(m_wave);
        if (again && again->channels == m_channels) m_clip = std::move(*again);
        // A device that came back once may go again: the copy now stays, so that the returns
        // after this one neither decode nor churn the allocator.
        m_decodedAgain = true;
    }
    if (m_clip.samples.empty()) return 0;
    // Clears an older error, so that the check below speaks for alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &slot);
    if (alGetError() != AL_NO_ERROR) {
        slot = 0;
        return 0;
    }
    const auto bytes = [](std::size_t samples) { return static_cast<ALsizei>(samples * sizeof(std::int16_t)); };
    if (downmix) {
        std::vector<std::int16_t> monoSamples(m_clip.Frames());
        for (std::size_t i = 0; i < monoSamples.size(); ++i) {
            // The sum is formed as int: 30000 and 20000 make 50000, too large for 16 bits, and
            // halve to 25000, which fits.
            monoSamples[i] = static_cast<std::int16_t>((m_clip.samples[2 * i] + m_clip.samples[2 * i + 1]) / 2);
        }
        alBufferData(slot, AL_FORMAT_MONO16, monoSamples.data(), bytes(monoSamples.size()), m_clip.sampleRate);
    } else {
        alBufferData(slot, m_clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_clip.samples.data(),
                     bytes(m_clip.samples.size()), m_clip.sampleRate);
    }
    // Setting the slot back to 0 lets a later call try again, and keeps the decoded samples from
    // being dropped.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &slot);
        slot = 0;
    }
    return slot;
}

}  // namespace tonalink_openal
