#include "audio/tonalink_openal/segment_object.h"

#include "audio/tonalink_openal/audio_path_object.h"
#include "audio/tonalink_openal/performance_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonalink_openal {

using namespace tonalink;

SegmentObject::SegmentObject(std::shared_ptr<SoundData> sound) : m_sound(std::move(sound)) {}

HRESULT SegmentObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusicSegment, IID_IDirectMusicSegment8});
}

HRESULT SegmentObject::SetRepeats(DWORD repeats) {
    m_repeats = repeats;
    return S_OK;
}

HRESULT SegmentObject::SetParam(REFGUID type, DWORD, DWORD, MUSIC_TIME, void*) {
    if (type == GUID_StandardMIDIFile) {
        // Only a MIDI file has the tracks that take it.
        if (!m_sound->IsMidi()) return DMUS_E_SET_UNSUPPORTED;
        m_standardMidi = true;
        return S_OK;
    }
    // No instrument collection can be connected: the synthesizer plays its soundfont.
    if (type == GUID_ConnectToDLSCollection) return E_NOTIMPL;
    return DMUS_E_SET_UNSUPPORTED;
}

HRESULT SegmentObject::Clone(MUSIC_TIME, MUSIC_TIME, IDirectMusicSegment** copy) {
    if (copy == nullptr) return E_POINTER;
    auto* clone = new SegmentObject(m_sound);
    clone->m_repeats = m_repeats;
    clone->m_startPoint = m_startPoint;
    clone->m_length = m_length;
    clone->m_loopStart = m_loopStart;
    clone->m_loopEnd = m_loopEnd;
    clone->m_resolution = m_resolution;
    clone->m_pchannels = m_pchannels;
    clone->m_standardMidi = m_standardMidi;
    *copy = clone;
    return S_OK;
}

HRESULT SegmentObject::SetStartPoint(MUSIC_TIME start) {
    MUSIC_TIME length = 0;
    GetLength(&length);
    if (start < 0 || (length > 0 && start >= length)) return DMUS_E_OUT_OF_RANGE;
    m_startPoint = start;
    return S_OK;
}

HRESULT SegmentObject::SetDefaultResolution(DWORD flags) {
    m_resolution = flags;
    return S_OK;
}

HRESULT SegmentObject::GetDefaultResolution(DWORD* flags) {
    if (flags == nullptr) return E_POINTER;
    *flags = m_resolution;
    return S_OK;
}

HRESULT SegmentObject::SetLength(MUSIC_TIME length) {
    if (length <= 0) return E_INVALIDARG;
    m_length = length;
    return S_OK;
}

HRESULT SegmentObject::GetLength(MUSIC_TIME* length) {
    if (length == nullptr) return E_POINTER;
    if (m_length > 0) {
        *length = m_length;
        return S_OK;
    }
    double ticks = m_sound->Seconds() * kTicksPerSecond;
    if (m_sound->IsMidi()) {
        const MidiFileSummary& midi = m_sound->MidiSummary();
        ticks = static_cast<double>(midi.lengthTicks) * kTicksPerQuarter / midi.division;
    }
    // Music time is 32 bits: a file longer than that (some 16 days at 120 quarter notes per
    // minute) reports the longest length there is, never a negative one.
    *length = static_cast<MUSIC_TIME>(
        std::min(std::round(ticks), static_cast<double>(std::numeric_limits<MUSIC_TIME>::max())));
    return S_OK;
}

HRESULT SegmentObject::GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end) {
    if (start == nullptr || end == nullptr) return E_POINTER;
    *start = m_loopStart;
    *end = m_loopEnd;
    return S_OK;
}

HRESULT SegmentObject::SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) {
    // 0, 0 loops the whole segment; otherwise the loop lies inside it.
    MUSIC_TIME length = 0;
    GetLength(&length);
    if (start < 0 || end < 0 || (end != 0 && (start >= end || end > length))) return DMUS_E_OUT_OF_RANGE;
    m_loopStart = start;
    m_loopEnd = end;
    return S_OK;
}

HRESULT SegmentObject::SetPChannelsUsed(DWORD count, DWORD* channels) {
    if (count > 0 && channels == nullptr) return E_POINTER;
    m_pchannels.assign(channels, channels + count);
    return S_OK;
}

HRESULT SegmentObject::Download(IUnknown* target) {
    std::shared_ptr<Mixer> mixer;
    if (auto* performance = dynamic_cast<PerformanceObject*>(target)) mixer = performance->MixerOf();
    if (auto* path = dynamic_cast<AudioPathObject*>(target)) mixer = path->MixerOf();
    if (!mixer) return E_INVALIDARG;
    // A MIDI file's instruments come from the soundfont: it is screened now, beside the rest of
    // the start-up, so that the user learns at once when there is none to be had, and loaded
    // with them when music is first played. Without a soundfont the segment is downloaded all
    // the same and only its playing fails: every other sound plays. A wave goes to the mixer.
    if (m_sound->IsMidi()) {
        mixer->PrepareInstrumentsInBackground(*m_sound);
    } else {
        mixer->Upload(*m_sound);
    }
    return S_OK;
}

HRESULT SegmentObject::Unload(IUnknown* target) {
    if (dynamic_cast<PerformanceObject*>(target) == nullptr && dynamic_cast<AudioPathObject*>(target) == nullptr) {
        return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace tonalink_openal
