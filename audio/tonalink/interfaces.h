#pragma once
// The reference-counted interfaces of the audio platform, one per object the library holds.
// A backend (the real one or the recording fake) implements them; the library only calls them.
//
// Conventions, as in COM: an object starts with one reference owned by whoever received it;
// AddRef and Release return the new count; a getter that fills an output interface slot adds
// one reference for the caller; on failure an output slot is left null. Every method is one
// the library calls, so a backend need implement nothing more.

#include "audio/tonalink/com_types.h"

namespace tonalink {

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The sound output object; the library never creates one, it only passes the caller's along.
struct IDirectSound : IUnknown {};

// The music engine's root object.
struct IDirectMusic8 : IUnknown {
    // directSound null: the engine makes its own output when it needs one; window is the
    // cooperative window of that output.
    virtual HRESULT SetDirectSound(IDirectSound* directSound, HWND window) = 0;
};

// An instrument collection (sound bank).
struct IDirectMusicCollection : IUnknown {};
// One instrument of a collection.
struct IDirectMusicInstrument : IUnknown {};
// An instrument as downloaded to a port.
struct IDirectMusicDownloadedInstrument : IUnknown {};

// A synthesizer port of a performance.
struct IDirectMusicPort8 : IUnknown {
    virtual HRESULT UnloadInstrument(IDirectMusicDownloadedInstrument* instrument) = 0;
};

// A chain of message tools; the library uses it only to stamp a message before sending it.
struct IDirectMusicGraph : IUnknown {
    virtual HRESULT StampPMsg(DMUS_PMSG* message) = 0;
};

struct IDirectMusicSegment;

// One playing instance of a segment.
struct IDirectMusicSegmentState : IUnknown {
    virtual HRESULT GetRepeats(DWORD* repeats) = 0;
    virtual HRESULT GetSeek(MUSIC_TIME* seek) = 0;
    virtual HRESULT GetSegment(IDirectMusicSegment** segment) = 0;
    virtual HRESULT GetStartPoint(MUSIC_TIME* start) = 0;
    virtual HRESULT GetStartTime(MUSIC_TIME* start) = 0;
};
struct IDirectMusicSegmentState8 : IDirectMusicSegmentState {};

// A playable piece: a wave or a MIDI file as the loader made it.
struct IDirectMusicSegment : IUnknown {
    virtual HRESULT SetRepeats(DWORD repeats) = 0;  // 0xFFFFFFFF: for ever
    // group 0xFFFFFFFF: every track group; index 0x80000000: every track that takes it.
    virtual HRESULT SetParam(REFGUID type, DWORD group, DWORD index, MUSIC_TIME time, void* data) = 0;
    virtual HRESULT Clone(MUSIC_TIME start, MUSIC_TIME end, IDirectMusicSegment** copy) = 0;
    virtual HRESULT SetStartPoint(MUSIC_TIME start) = 0;
    virtual HRESULT SetDefaultResolution(DWORD flags) = 0;
    virtual HRESULT GetDefaultResolution(DWORD* flags) = 0;
    virtual HRESULT SetLength(MUSIC_TIME length) = 0;
    virtual HRESULT GetLength(MUSIC_TIME* length) = 0;
    virtual HRESULT GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end) = 0;
    virtual HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) = 0;
    virtual HRESULT SetPChannelsUsed(DWORD count, DWORD* channels) = 0;
};
struct IDirectMusicSegment8 : IDirectMusicSegment {
    // target: the performance (or audio path) whose synthesizer receives the segment's data.
    virtual HRESULT Download(IUnknown* target) = 0;
    virtual HRESULT Unload(IUnknown* target) = 0;
};

// A route from a performance's channels through buffers to the output.
struct IDirectMusicAudioPath8 : IUnknown {
    // volume in hundredths of a decibel (0 full, negative quieter), reached over duration ms.
    virtual HRESULT SetVolume(long volume, DWORD duration) = 0;
    virtual HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                                    void** out) = 0;
    virtual HRESULT Activate(BOOL activate) = 0;
    virtual HRESULT ConvertPChannel(DWORD pchannel, DWORD* converted) = 0;
};
using IDirectMusicAudioPath = IDirectMusicAudioPath8;

// The loader turns files and memory images into engine objects.
struct IDirectMusicLoader8 : IUnknown {
    virtual HRESULT GetObject(DMUS_OBJECTDESC* description, REFIID iid, void** out) = 0;
    virtual HRESULT ClearCache(REFGUID objectClass) = 0;
    virtual HRESULT CollectGarbage() = 0;
    virtual HRESULT ReleaseObjectByUnknown(IUnknown* object) = 0;
    virtual HRESULT LoadObjectFromFile(REFCLSID objectClass, REFIID iid, const WCHAR* fileName, void** out) = 0;
    virtual HRESULT SetSearchDirectory(REFGUID objectClass, const WCHAR* directory, BOOL clear) = 0;
};

// A performance plays segments on audio paths and keeps the musical time.
struct IDirectMusicPerformance8 : IUnknown {
    // music: the address of a slot that holds the engine object to use (or null to make one).
    virtual HRESULT InitAudio(IDirectMusic8** music, IDirectSound** directSound, HWND window, DWORD defaultPathType,
                              DWORD pchannelCount, DWORD flags, DMUS_AUDIOPARAMS* params) = 0;
    // source: the segment; audioPath null: the default path. startTime 0: as soon as possible.
    virtual HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                  LONGLONG startTime, IDirectMusicSegmentState** state, IUnknown* from,
                                  IUnknown* audioPath) = 0;
    // objectToStop: a segment (every instance of it stops), a state or an audio path.
    virtual HRESULT StopEx(IUnknown* objectToStop, LONGLONG stopTime, DWORD flags) = 0;
    // all arguments null or 0: everything stops at once.
    virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
                         DWORD flags) = 0;
    virtual HRESULT SetGlobalParam(REFGUID type, void* data, DWORD size) = 0;
    virtual HRESULT GetGlobalParam(REFGUID type, void* data, DWORD size) = 0;
    virtual HRESULT CloseDown() = 0;
    virtual HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                            IDirectMusicAudioPath8** path) = 0;
    virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath8** path) = 0;
    virtual HRESULT SetDefaultAudioPath(IDirectMusicAudioPath8* path) = 0;
    virtual HRESULT AllocPMsg(ULONG size, DMUS_PMSG** message) = 0;
    virtual HRESULT FreePMsg(DMUS_PMSG* message) = 0;
    virtual HRESULT SendPMsg(DMUS_PMSG* message) = 0;
    virtual HRESULT PChannelInfo(DWORD pchannel, IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) = 0;
    virtual HRESULT DownloadInstrument(IDirectMusicInstrument* instrument, DWORD pchannel,
                                       IDirectMusicDownloadedInstrument** downloaded, DMUS_NOTERANGE* noteRanges,
                                       DWORD noteRangeCount, IDirectMusicPort8** port, DWORD* group,
                                       DWORD* mchannel) = 0;
    // S_OK playing, S_FALSE not.
    virtual HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) = 0;
    virtual HRESULT AdjustTime(REFERENCE_TIME amount) = 0;
    virtual HRESULT GetLatencyTime(REFERENCE_TIME* time) = 0;
    virtual HRESULT SetPrepareTime(DWORD milliseconds) = 0;
    virtual HRESULT GetPrepareTime(DWORD* milliseconds) = 0;
    virtual HRESULT GetQueueTime(REFERENCE_TIME* time) = 0;
    virtual HRESULT GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD flags) = 0;
    // either output may be null.
    virtual HRESULT GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime) = 0;
    virtual HRESULT MusicToReferenceTime(MUSIC_TIME musicTime, REFERENCE_TIME* referenceTime) = 0;
    virtual HRESULT ReferenceToMusicTime(REFERENCE_TIME referenceTime, MUSIC_TIME* musicTime) = 0;
    virtual HRESULT RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset, DMUS_TIMESIGNATURE* signature,
                                 MUSIC_TIME* time) = 0;
    virtual HRESULT TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure, BYTE* beat, BYTE* grid,
                                 short* offset) = 0;
    virtual HRESULT Invalidate(MUSIC_TIME time, DWORD flags) = 0;
    virtual HRESULT GetBumperLength(DWORD* milliseconds) = 0;
    virtual HRESULT SetBumperLength(DWORD milliseconds) = 0;
};

// A positioned sound source. Positions and distances in scene units, angles in degrees,
// volumes in hundredths of a decibel; apply is DS3D_IMMEDIATE or DS3D_DEFERRED.
struct IDirectSound3DBuffer : IUnknown {
    virtual HRESULT GetAllParameters(DS3DBUFFER* parameters) = 0;
    virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
    virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
    virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMode(DWORD* mode) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

// The listener of an output; units as for the 3D buffer.
struct IDirectSound3DListener : IUnknown {
    virtual HRESULT CommitDeferredSettings() = 0;
    virtual HRESULT GetAllParameters(DS3DLISTENER* parameters) = 0;
    virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                   D3DVALUE zTop, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

}  // namespace tonalink
