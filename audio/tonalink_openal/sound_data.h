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
    [[nodiscard]] static std::shared_ptr<SoundData> FromWave(PcmClip clip);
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
    // Makes every buffer the sound can need. The decoded copy stays (some 90 KB a second of
    // mono sound; about 2 MB for the viewer's sounds): a device opened again after a loss gets
    // its buffers from it. Called with the mixer's lock held.
    void Upload();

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

    PcmClip m_clip;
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
