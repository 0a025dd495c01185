#pragma once
// CAPathPerformance: a performance whose audio starts with a default audio path and that makes
// further paths. Adds no fields to CPerformance.

#include "audio/tonalink/direct_music.h"
#include "audio/tonalink/performance.h"

namespace tonalink {

class CAudioPath;
class C3DSegment;
class CSegment;

class CAPathPerformance : public CPerformance {
public:
    CAPathPerformance() = default;
    ~CAPathPerformance();  // ReleasePerformance(); the base then finds nothing left
    CAPathPerformance(const CAPathPerformance&) = delete;
    CAPathPerformance& operator=(const CAPathPerformance&) = delete;

    // Creates the performance and starts its audio with music's engine object (which must be
    // initialised) and a default path of defaultPathType. Returns InitAudio's result.
    HRESULT Initialize(CDirectMusic& music, IDirectSound** directSound, HWND window, DWORD defaultPathType,
                       DWORD pchannelCount, DWORD flags, DMUS_AUDIOPARAMS* params);
    // A standard path into an empty path holder.
    HRESULT CreateAudioPath(CAudioPath& path, DWORD type, DWORD pchannelCount, BOOL activate);
    // Plays the segment on its own audio path.
    HRESULT PlaySegment(C3DSegment& segment, DWORD flags, LONGLONG startTime);
    // Plays a plain segment on path (null: the default path).
    HRESULT PlaySegment(CSegment& segment, CAudioPath* path, DWORD flags, LONGLONG startTime);

    HRESULT GetDefaultAudioPath(CAudioPath& path);
    HRESULT SetDefaultAudioPath(CAudioPath& path);
    HRESULT RemoveDefaultAudioPath();
    // Sends one MIDI channel message through path's tool graph, on the path's channel; the
    // performance's own form (a given graph, or none) stays available.
    using CPerformance::SendMidiMsg;
    HRESULT SendMidiMsg(BYTE status, BYTE data1, BYTE data2, DWORD pchannel, CAudioPath& path);
};

}  // namespace tonalink
