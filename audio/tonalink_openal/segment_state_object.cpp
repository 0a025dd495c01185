/*
 * Answers questions about one playing instance of a segment. Repeats, start point, start time and
 * tempo are fixed when the instance is made, while GetSeek asks the mixer about the voice at each
 * call. The instance holds a reference on its segment from constructor to destructor.
 */
#include "audio/tonalink_openal/segment_state_object.h"

#include "audio/tonalink_openal/segment_object.h"

#include <cmath>

namespace tonalink_openal {

using namespace tonalink;

// Repeats and start point are copied, so later changes to the segment leave this instance's
// answers alone.
SegmentStateObject::SegmentStateObject(std::shared_ptr<Mixer> mixer, int voice, SegmentObject* segment,
                                       MUSIC_TIME startTime, float tempo)
    : m_mixer(std::move(mixer)),
      m_voice(voice),
      m_segment(segment),
      m_repeats(segment->Repeats()),
      m_startPoint(segment->StartPoint()),
      m_startTime(startTime),
      m_tempo(tempo) {
    m_segment->AddRef();
}

SegmentStateObject::~SegmentStateObject() { m_segment->Release(); }

HRESULT SegmentStateObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusicSegmentState, IID_IDirectMusicSegmentState8});
}

HRESULT SegmentStateObject::GetRepeats(DWORD* repeats) {
    if (repeats == nullptr) return E_POINTER;
    *repeats = m_repeats;
    return S_OK;
}

HRESULT SegmentStateObject::GetSeek(MUSIC_TIME* seek) {
    if (seek == nullptr) return E_POINTER;
    // How far into the segment the instance has played, in music time; a finished one stays
    // at its end.
    MUSIC_TIME length = 0;
    m_segment->GetLength(&length);
    // The position is read only from a voice that still plays.
    if (!m_mixer->VoiceIsPlaying(m_voice)) {
        *seek = length;
        return S_OK;
    }
    const double seconds = m_mixer->VoicePosition(m_voice);
    // Two seconds played at tempo 1 are 3072 ticks, at tempo 0.5 they are 1536.
    auto ticks = static_cast<MUSIC_TIME>(std::llround(seconds * kTicksPerSecond * m_tempo));
    // With a length of 3072, tick 4000 becomes 928.
    if (m_segment->Sound()->IsMidi() && length > 0) ticks %= length;  // a looping song starts over
    *seek = ticks;
    return S_OK;
}

HRESULT SegmentStateObject::GetSegment(IDirectMusicSegment** segment) {
    if (segment == nullptr) return E_POINTER;
    // The caller gets a reference of its own and has to release it.
    m_segment->AddRef();
    *segment = m_segment;
    return S_OK;
}

HRESULT SegmentStateObject::GetStartPoint(MUSIC_TIME* start) {
    if (start == nullptr) return E_POINTER;
    *start = m_startPoint;
    return S_OK;
}

HRESULT SegmentStateObject::GetStartTime(MUSIC_TIME* start) {
    if (start == nullptr) return E_POINTER;
    *start = m_startTime;
    return S_OK;
}

}  // namespace tonalink_openal
