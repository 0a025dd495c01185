#pragma once
// The content of a segment once the loader has read it: decoded sound, or a MIDI file.

#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/wave_decoder.h"

#include <AL/al.h>

#include <cstdint>
#include <memory>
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

    // The OpenAL buffer of the sound, mono (for 3D buffers) or as decoded; made on first use.
    // Called with the mixer's lock held.
    [[nodiscard]] ALuint Buffer(bool mono);
    // Makes every buffer the sound can need, then lets the decoded copy go: the mixer holds
    // the samples from here on. Called with the mixer's lock held.
    void Upload();

private:
    SoundData() = default;

    bool m_isMidi = false;
    PcmClip m_clip;  // emptied by Upload
    int m_channels = 0;
    int m_rate = 0;
    std::size_t m_frames = 0;
    std::vector<std::uint8_t> m_midi;
    MidiFileSummary m_summary;
    ALuint m_monoBuffer = 0;
    ALuint m_nativeBuffer = 0;
};

}  // namespace tonalink_openal
