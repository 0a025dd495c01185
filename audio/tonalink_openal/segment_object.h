/*
 * Holds the play settings of one sound and checks some of them as they are set, while the sound
 * itself is shared. A clone points at the same sound but carries its own copy of the settings, so
 * a later change to one leaves the other as it was. Start and loop points are checked against the
 * length in force at the call, so a length set beforehand decides their range.
 */
#pragma once
// A segment: a decoded wave or a MIDI file, with the settings a performance plays it with.

#include "audio/tonalink_openal/ref_counted.h"
#include "audio/tonalink_openal/sound_data.h"

#include <memory>
#include <vector>

namespace tonalink_openal {

// Music time runs at 768 ticks per quarter note, 120 quarter notes per minute at tempo 1.
inline constexpr double kTicksPerQuarter = 768.0;
// Two quarter notes a second give 1536 ticks, so a wave of 2.5 seconds is 3840 ticks long.
inline constexpr double kTicksPerSecond = kTicksPerQuarter * 2.0;

class SegmentObject final : public RefCounted<tonalink::IDirectMusicSegment8> {
public:
    explicit SegmentObject(std::shared_ptr<SoundData> sound);

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    tonalink::HRESULT SetRepeats(DWORD repeats) override;
    tonalink::HRESULT SetParam(tonalink::REFGUID type, DWORD group, DWORD index, tonalink::MUSIC_TIME time,
                               void* data) override;
    tonalink::HRESULT Clone(tonalink::MUSIC_TIME start, tonalink::MUSIC_TIME end,
                            tonalink::IDirectMusicSegment** copy) override;
    tonalink::HRESULT SetStartPoint(tonalink::MUSIC_TIME start) override;
    tonalink::HRESULT SetDefaultResolution(DWORD flags) override;
    tonalink::HRESULT GetDefaultResolution(DWORD* flags) override;
    tonalink::HRESULT SetLength(tonalink::MUSIC_TIME length) override;
    // A length given to SetLength wins over the sound's own. Without one, a MIDI file's ticks are
    // rescaled by its division: 960 ticks at 480 per quarter note become 1536.
    tonalink::HRESULT GetLength(tonalink::MUSIC_TIME* length) override;
    tonalink::HRESULT GetLoopPoints(tonalink::MUSIC_TIME* start, tonalink::MUSIC_TIME* end) override;
    tonalink::HRESULT SetLoopPoints(tonalink::MUSIC_TIME start, tonalink::MUSIC_TIME end) override;
    tonalink::HRESULT SetPChannelsUsed(DWORD count, DWORD* channels) override;
    tonalink::HRESULT Download(tonalink::IUnknown* target) override;
    tonalink::HRESULT Unload(tonalink::IUnknown* target) override;

    // Copy the pointer to keep the sound beyond the segment's life; the reference alone does not.
    [[nodiscard]] const std::shared_ptr<SoundData>& Sound() const { return m_sound; }
    [[nodiscard]] DWORD Repeats() const { return m_repeats; }
    [[nodiscard]] tonalink::MUSIC_TIME StartPoint() const { return m_startPoint; }

private:
    std::shared_ptr<SoundData> m_sound;
    DWORD m_repeats = 0;
    tonalink::MUSIC_TIME m_startPoint = 0;
    tonalink::MUSIC_TIME m_length = 0;  // 0: the sound's own
    tonalink::MUSIC_TIME m_loopStart = 0;
    tonalink::MUSIC_TIME m_loopEnd = 0;
    DWORD m_resolution = 0;
    std::vector<DWORD> m_pchannels;
    bool m_standardMidi = false;
};

}  // namespace tonalink_openal
