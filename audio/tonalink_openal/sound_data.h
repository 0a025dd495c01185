#pragma once
// The content of a segment once the loader has read it: decoded sound, or a MIDI file.

#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/wave_decoder.h"

#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tonalink_openal {

class SoundData {
public:
    // The wave's own bytes, when given, are kept instead of the decoded sound once its buffers
    // are made: a device opened again after a loss decodes them again.
    [[nodiscard]] static std::shared_ptr<SoundData> FromWave(PcmClip clip, std::span<const std::uint8_t> wave = {});
    [[nodiscard]] static std::shared_ptr<SoundData> FromMidiFile(std::span<const std::uint8_t> bytes,
                                                                 MidiFileSummary summary);
    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    [[nodiscard]] bool IsMidi() const { return m_isMidi; }

    [[nodiscard]] std::span<const std::uint8_t> MidiBytes() const { return m_midi; }
    [[nodiscard]] const MidiFileSummary& MidiSummary() const { return m_summary; }

    // Length in seconds: the decoded sound's, or 0 for a MIDI file.
    [[nodiscard]] double Seconds() const;
    [[nodiscard]] int SampleRate() const { return m_rate; }  // frames per second of the decoded sound

    // The OpenAL buffer of the sound, mono (for 3D buffers) or as decoded, on the current
    // device; made on first use. Called with the mixer's lock held.
    [[nodiscard]] ALuint Buffer(bool mono);
    // Makes every buffer the sound can need, then drops the decoded copy (some 90 KB a second
    // of mono sound) where the wave's bytes are kept to decode it again; a device opened again
    // decodes them once more, and that copy stays. Called with the mixer's lock held.
    void Upload();
    // Whether the decoded sound is held now (it is not between its upload and a new device).
    [[nodiscard]] bool HoldsDecodedSound() const { return !m_clip.samples.empty(); }

    // A device change: while the lock is held no buffer is deleted, and once the new device's
    // context is current, NewDevice tells every sound that its buffers belong to a device that
    // is gone (their names mean nothing to the new one).
    [[nodiscard]] static std::unique_lock<std::mutex> LockDevice();
    static void NewDevice(const std::unique_lock<std::mutex>& held);

private:
    SoundData() = default;

    bool m_isMidi = false;
    // Forgets buffers of an earlier device. Called with the device lock held.
    void FollowDevice();
    // The buffer of that kind, made from the decoded sound (decoded again when it was dropped).
    // Called with the device lock held.
    ALuint MakeBuffer(bool mono);
    // Drops the decoded sound once every buffer it can need is made and it can be decoded again.
    void DropDecodedWhenUploaded();

    PcmClip m_clip;
    std::vector<std::uint8_t> m_wave;  // the wave's own bytes, or none
    bool m_decodedAgain = false;       // decoded from them once more, for a device opened again
    int m_channels = 0;
    int m_rate = 0;
    std::size_t m_frames = 0;
    std::vector<std::uint8_t> m_midi;
    MidiFileSummary m_summary;
    ALuint m_monoBuffer = 0;
    ALuint m_nativeBuffer = 0;
    std::uint64_t m_device = 0;  // the device the buffers were made on
};

}  // namespace tonalink_openal
