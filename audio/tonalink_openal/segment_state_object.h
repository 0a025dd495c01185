/*
 * Ties a voice number to the mixer it belongs to and to the segment being played, and answers
 * questions about that playing through the interface. The mixer is shared and the segment is held
 * by a reference, so both outlast their other owners for as long as this object lives.
 */
#pragma once
// One playing instance of a segment, as PlaySegmentEx hands it out.

#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/ref_counted.h"

#include <memory>

namespace tonalink_openal {

class SegmentObject;

class SegmentStateObject final : public RefCounted<tonalink::IDirectMusicSegmentState8> {
public:
    SegmentStateObject(std::shared_ptr<Mixer> mixer, int voice, SegmentObject* segment, tonalink::MUSIC_TIME startTime,
                       float tempo);

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    tonalink::HRESULT GetRepeats(DWORD* repeats) override;
    tonalink::HRESULT GetSeek(tonalink::MUSIC_TIME* seek) override;
    tonalink::HRESULT GetSegment(tonalink::IDirectMusicSegment** segment) override;
    tonalink::HRESULT GetStartPoint(tonalink::MUSIC_TIME* start) override;
    tonalink::HRESULT GetStartTime(tonalink::MUSIC_TIME* start) override;

    [[nodiscard]] int Voice() const { return m_voice; }

private:
    // Private, so outside code cannot delete the object or put it on the stack; it goes when
    // Release drops the last reference.
    ~SegmentStateObject() override;

    std::shared_ptr<Mixer> m_mixer;
    int m_voice = 0;
    SegmentObject* m_segment;  // one reference held
    DWORD m_repeats = 0;
    tonalink::MUSIC_TIME m_startPoint = 0;
    tonalink::MUSIC_TIME m_startTime = 0;
    float m_tempo = 1.0f;
};

}  // namespace tonalink_openal
