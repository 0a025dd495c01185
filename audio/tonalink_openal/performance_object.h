/*
 * Declares the object that ties segments, audio paths, a port and the mixer together behind the
 * IDirectMusicPerformance8 interface. Its life alternates between two states, told apart by
 * m_mixer alone: InitAudio fills the members that need sound output, and CloseDown stops playback
 * and gives them back. Playing, parameters and clock readings need the first state, while message
 * allocation, rhythm arithmetic and the prepare and bumper settings work in either.
 */
#pragma once
// A performance: plays segments on audio paths through the mixer and keeps musical time
// (768 ticks per quarter note at 120 quarter notes per minute, times the master tempo).

#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/ref_counted.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tonalink_openal {

// Declared only, since the class holds pointers to them; the source file includes the full types.
class AudioPathObject;
class PortObject;

// May be initialised again after CloseDown, and then gets an id from whichever mixer the engine
// opens. Audio paths from the earlier session do not carry over, because PlaySegmentEx compares
// both the id and the mixer.
class PerformanceObject final : public RefCounted<tonalink::IDirectMusicPerformance8> {
public:
    PerformanceObject() = default;

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    // Takes an engine through music or creates one and returns it there. The window, channel
    // count, flags and params have no effect.
    tonalink::HRESULT InitAudio(tonalink::IDirectMusic8** music, tonalink::IDirectSound** directSound, HWND window,
                                DWORD defaultPathType, DWORD pchannelCount, DWORD flags,
                                tonalink::DMUS_AUDIOPARAMS* params) override;
    // Plays at once: the segment name, transition, start time and from are ignored, and of the
    // flags only the secondary and control bits matter.
    tonalink::HRESULT PlaySegmentEx(tonalink::IUnknown* source, tonalink::WCHAR* segmentName,
                                    tonalink::IUnknown* transition, DWORD flags, tonalink::LONGLONG startTime,
                                    tonalink::IDirectMusicSegmentState** state, tonalink::IUnknown* from,
                                    tonalink::IUnknown* audioPath) override;
    tonalink::HRESULT StopEx(tonalink::IUnknown* objectToStop, tonalink::LONGLONG stopTime, DWORD flags) override;
    tonalink::HRESULT Stop(tonalink::IDirectMusicSegment* segment, tonalink::IDirectMusicSegmentState* state,
                           tonalink::MUSIC_TIME time, DWORD flags) override;
    tonalink::HRESULT SetGlobalParam(tonalink::REFGUID type, void* data, DWORD size) override;
    tonalink::HRESULT GetGlobalParam(tonalink::REFGUID type, void* data, DWORD size) override;
    tonalink::HRESULT CloseDown() override;
    tonalink::HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                              tonalink::IDirectMusicAudioPath8** path) override;
    tonalink::HRESULT GetDefaultAudioPath(tonalink::IDirectMusicAudioPath8** path) override;
    tonalink::HRESULT SetDefaultAudioPath(tonalink::IDirectMusicAudioPath8* path) override;
    tonalink::HRESULT AllocPMsg(tonalink::ULONG size, tonalink::DMUS_PMSG** message) override;
    tonalink::HRESULT FreePMsg(tonalink::DMUS_PMSG* message) override;
    // On success the message is consumed, whatever its type; on failure the caller still has to
    // free it.
    tonalink::HRESULT SendPMsg(tonalink::DMUS_PMSG* message) override;
    tonalink::HRESULT PChannelInfo(DWORD pchannel, tonalink::IDirectMusicPort8** port, DWORD* group,
                                   DWORD* mchannel) override;
    tonalink::HRESULT DownloadInstrument(tonalink::IDirectMusicInstrument* instrument, DWORD pchannel,
                                         tonalink::IDirectMusicDownloadedInstrument** downloaded,
                                         tonalink::DMUS_NOTERANGE* noteRanges, DWORD noteRangeCount,
                                         tonalink::IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) override;
    tonalink::HRESULT IsPlaying(tonalink::IDirectMusicSegment* segment,
                                tonalink::IDirectMusicSegmentState* state) override;
    tonalink::HRESULT AdjustTime(tonalink::REFERENCE_TIME amount) override;
    tonalink::HRESULT GetLatencyTime(tonalink::REFERENCE_TIME* time) override;
    tonalink::HRESULT SetPrepareTime(DWORD milliseconds) override;
    tonalink::HRESULT GetPrepareTime(DWORD* milliseconds) override;
    tonalink::HRESULT GetQueueTime(tonalink::REFERENCE_TIME* time) override;
    tonalink::HRESULT GetResolvedTime(tonalink::REFERENCE_TIME time, tonalink::REFERENCE_TIME* resolved,
                                      DWORD flags) override;
    tonalink::HRESULT GetTime(tonalink::REFERENCE_TIME* referenceTime, tonalink::MUSIC_TIME* musicTime) override;
    tonalink::HRESULT MusicToReferenceTime(tonalink::MUSIC_TIME musicTime,
                                           tonalink::REFERENCE_TIME* referenceTime) override;
    tonalink::HRESULT ReferenceToMusicTime(tonalink::REFERENCE_TIME referenceTime,
                                           tonalink::MUSIC_TIME* musicTime) override;
    tonalink::HRESULT RhythmToTime(tonalink::WORD measure, tonalink::BYTE beat, tonalink::BYTE grid, short offset,
                                   tonalink::DMUS_TIMESIGNATURE* signature, tonalink::MUSIC_TIME* time) override;
    tonalink::HRESULT TimeToRhythm(tonalink::MUSIC_TIME time, tonalink::DMUS_TIMESIGNATURE* signature,
                                   tonalink::WORD* measure, tonalink::BYTE* beat, tonalink::BYTE* grid,
                                   short* offset) override;
    tonalink::HRESULT Invalidate(tonalink::MUSIC_TIME time, DWORD flags) override;
    tonalink::HRESULT GetBumperLength(DWORD* milliseconds) override;
    tonalink::HRESULT SetBumperLength(DWORD milliseconds) override;

    // The mixer of the initialised performance; null before InitAudio and after CloseDown.
    [[nodiscard]] const std::shared_ptr<Mixer>& MixerOf() const { return m_mixer; }

private:
    // Private, so outside code can neither delete the object nor put it on the stack; its holders
    // let go of it with Release. It closes the performance if CloseDown was not called.
    ~PerformanceObject() override;
    // InitAudio sets m_mixer only once the mixer has opened, and creates the port in the same
    // call, so a ready performance has a port but not necessarily a default path.
    [[nodiscard]] bool Ready() const { return m_mixer != nullptr; }
    [[nodiscard]] tonalink::REFERENCE_TIME Now() const;

    // Shared with the audio paths and segment states made here, which are given it when they are
    // created.
    std::shared_ptr<Mixer> m_mixer;
    tonalink::IDirectMusic8* m_music = nullptr;  // one reference, from InitAudio
    // This performance's number in m_mixer, from AddPerformance. It has meaning only while the
    // performance is ready, and CloseDown leaves the old number in place.
    int m_id = 0;
    // Null when InitAudio was asked for no path or SetDefaultAudioPath was given null.
    AudioPathObject* m_defaultPath = nullptr;   // one reference
    PortObject* m_port = nullptr;               // one reference
    // 0 while there is none. Secondary and control segments are not recorded here, so a new
    // primary segment leaves them playing.
    int m_primaryVoice = 0;                     // the primary segment playing, which the next replaces
    // The sum of all accepted amounts; Now() adds it to the mixer's clock.
    tonalink::REFERENCE_TIME m_adjustment = 0;  // AdjustTime's offset, 100 ns
    // Kept across CloseDown, like the bumper length, and may be set before InitAudio.
    DWORD m_prepareTime = 1000;                 // milliseconds
    DWORD m_bumperLength = 50;                  // milliseconds
};

}  // namespace tonalink_openal
