#pragma once
// CPerformance: a performance, which plays segments and keeps the musical time. Not polymorphic;
// CAPathPerformance adds the audio paths.

#include "audio/tonalink/instrument.h"
#include "audio/tonalink/platform.h"

namespace tonalink {

class CSegment;
class CAudioPath;

class CPerformance {
public:
    CPerformance() = default;
    ~CPerformance();  // ReleasePerformance()
    CPerformance(const CPerformance&) = delete;
    CPerformance& operator=(const CPerformance&) = delete;

    // Creates the performance object (CAPathPerformance::Initialize then starts its audio).
    HRESULT Initialize();
    // Plays segment on path (null: the default path) and keeps the new segment state in it.
    // The CAPathPerformance forms check first; an empty performance or segment is refused here too.
    HRESULT PlaySegment(CSegment& segment, CAudioPath* path, DWORD flags, LONGLONG startTime);
    // Stops every playing instance of segment.
    HRESULT Stop(CSegment& segment, LONGLONG stopTime, DWORD flags);
    HRESULT StopAll();
    // volume in hundredths of a decibel.
    HRESULT SetMasterVolume(long volume);
    // S_FALSE when empty; otherwise CloseDown, Release, S_OK.
    HRESULT ReleasePerformance();

    // Sends one MIDI channel message, stamped by graph (null: none) first.
    HRESULT SendMidiMsg(BYTE status, BYTE data1, BYTE data2, DWORD pchannel, IDirectMusicGraph* graph);
    HRESULT PChannelInfo(DWORD pchannel, IDirectMusicPort8** port, DWORD* group, DWORD* mchannel);
    HRESULT DownloadInstrument(CInstrument& instrument, DWORD pchannel, DWORD* group, DWORD* mchannel,
                               DMUS_NOTERANGE noteRange = {});
    HRESULT UnloadInstrument(CInstrument& instrument);
    HRESULT GetMasterVolume(long* volume);
    HRESULT SetMasterTempo(float tempo);  // a factor, 1 = the segment's own tempo
    HRESULT GetMasterTempo(float* tempo);
    HRESULT IsPlaying(CSegment& segment);  // S_OK playing, S_FALSE not
    HRESULT AdjustTime(REFERENCE_TIME amount);
    HRESULT GetLatencyTime(REFERENCE_TIME* time);
    HRESULT SetPrepareTime(DWORD milliseconds);
    HRESULT GetPrepareTime(DWORD* milliseconds);
    HRESULT GetQueueTime(REFERENCE_TIME* time);
    HRESULT GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD flags);
    HRESULT GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime);
    HRESULT MusicToReferenceTime(MUSIC_TIME musicTime, REFERENCE_TIME* referenceTime);
    HRESULT ReferenceToMusicTime(REFERENCE_TIME referenceTime, MUSIC_TIME* musicTime);
    HRESULT RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset, DMUS_TIMESIGNATURE* signature,
                         MUSIC_TIME* time);
    HRESULT TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure, BYTE* beat, BYTE* grid,
                         short* offset);
    HRESULT Invalidate(MUSIC_TIME time, DWORD flags);
    HRESULT GetBumperLength(DWORD* milliseconds);
    HRESULT SetBumperLength(DWORD milliseconds);

    IDirectMusicPort8* m_pPort = nullptr;  // the port of the last DownloadInstrument; not owned
    IDirectMusicPerformance8* m_pPerformance = nullptr;
};

}  // namespace tonalink
