#pragma once
// The plain types, result codes and structures that pass between tonalink and its audio
// platform. They are our own, shaped after the COM conventions the library is written in:
// a negative HRESULT is a failure, S_FALSE is a success that did nothing.

#include <cstdint>

#include "platform/types.h"

namespace tonalink {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONGLONG = std::int64_t;
using REFERENCE_TIME = std::int64_t;  // 100-nanosecond units
using MUSIC_TIME = std::int32_t;      // ticks of the performance's tempo map
using D3DVALUE = float;               // scene units
using WCHAR = char16_t;               // wide text as the platform takes file names
using LPCSTR = const char*;

[[nodiscard]] constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
[[nodiscard]] constexpr bool FAILED(HRESULT hr) { return hr < 0; }
[[nodiscard]] constexpr HRESULT MakeFailure(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

// Generic results.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeFailure(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = MakeFailure(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeFailure(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeFailure(0x800401F0u);

// A failed precondition of the library itself (an empty slot, a null argument, a filled target),
// as opposed to a failure the platform reported.
inline constexpr HRESULT DM_FAILED = MakeFailure(0xFFFFFFFFu);

// Failures of the music engine (facility 0x878, codes from 0x0100).
[[nodiscard]] constexpr HRESULT MakeMusicFailure(std::uint32_t code) { return MakeFailure(0x88780000u | code); }
inline constexpr HRESULT DMUS_E_DRIVER_FAILED = MakeMusicFailure(0x0101);
inline constexpr HRESULT DMUS_E_PORTS_OPEN = MakeMusicFailure(0x0102);
inline constexpr HRESULT DMUS_E_DEVICE_IN_USE = MakeMusicFailure(0x0103);
inline constexpr HRESULT DMUS_E_INSUFFICIENTBUFFER = MakeMusicFailure(0x0104);
inline constexpr HRESULT DMUS_E_BUFFERNOTSET = MakeMusicFailure(0x0105);
inline constexpr HRESULT DMUS_E_BUFFERNOTAVAILABLE = MakeMusicFailure(0x0106);
inline constexpr HRESULT DMUS_E_NOTADLSCOL = MakeMusicFailure(0x0108);
inline constexpr HRESULT DMUS_E_INVALIDOFFSET = MakeMusicFailure(0x0109);
inline constexpr HRESULT DMUS_E_ALREADY_LOADED = MakeMusicFailure(0x0111);
inline constexpr HRESULT DMUS_E_INVALIDPOS = MakeMusicFailure(0x0113);
inline constexpr HRESULT DMUS_E_INVALIDPATCH = MakeMusicFailure(0x0114);
inline constexpr HRESULT DMUS_E_CANNOTSEEK = MakeMusicFailure(0x0115);
inline constexpr HRESULT DMUS_E_CANNOTWRITE = MakeMusicFailure(0x0116);
inline constexpr HRESULT DMUS_E_CHUNKNOTFOUND = MakeMusicFailure(0x0117);
inline constexpr HRESULT DMUS_E_INVALID_DOWNLOADID = MakeMusicFailure(0x0119);
inline constexpr HRESULT DMUS_E_NOT_DOWNLOADED_TO_PORT = MakeMusicFailure(0x0120);
inline constexpr HRESULT DMUS_E_ALREADY_DOWNLOADED = MakeMusicFailure(0x0121);
inline constexpr HRESULT DMUS_E_UNKNOWN_PROPERTY = MakeMusicFailure(0x0122);
inline constexpr HRESULT DMUS_E_SET_UNSUPPORTED = MakeMusicFailure(0x0123);
inline constexpr HRESULT DMUS_E_GET_UNSUPPORTED = MakeMusicFailure(0x0124);
inline constexpr HRESULT DMUS_E_NOTMONO = MakeMusicFailure(0x0125);
inline constexpr HRESULT DMUS_E_BADARTICULATION = MakeMusicFailure(0x0126);
inline constexpr HRESULT DMUS_E_BADINSTRUMENT = MakeMusicFailure(0x0127);
inline constexpr HRESULT DMUS_E_BADWAVELINK = MakeMusicFailure(0x0128);
inline constexpr HRESULT DMUS_E_NOARTICULATION = MakeMusicFailure(0x0129);
inline constexpr HRESULT DMUS_E_NOTPCM = MakeMusicFailure(0x012A);
inline constexpr HRESULT DMUS_E_BADWAVE = MakeMusicFailure(0x012B);
inline constexpr HRESULT DMUS_E_BADOFFSETTABLE = MakeMusicFailure(0x012C);
inline constexpr HRESULT DMUS_E_UNKNOWNDOWNLOAD = MakeMusicFailure(0x012D);
inline constexpr HRESULT DMUS_E_NOSYNTHSINK = MakeMusicFailure(0x012E);
inline constexpr HRESULT DMUS_E_ALREADYOPEN = MakeMusicFailure(0x012F);
inline constexpr HRESULT DMUS_E_ALREADYCLOSED = MakeMusicFailure(0x0130);
inline constexpr HRESULT DMUS_E_SYNTHNOTCONFIGURED = MakeMusicFailure(0x0131);
inline constexpr HRESULT DMUS_E_SYNTHACTIVE = MakeMusicFailure(0x0132);
inline constexpr HRESULT DMUS_E_CANNOTREAD = MakeMusicFailure(0x0133);
inline constexpr HRESULT DMUS_E_DMUSIC_RELEASED = MakeMusicFailure(0x0134);
inline constexpr HRESULT DMUS_E_BUFFER_EMPTY = MakeMusicFailure(0x0135);
inline constexpr HRESULT DMUS_E_BUFFER_FULL = MakeMusicFailure(0x0136);
inline constexpr HRESULT DMUS_E_PORT_NOT_CAPTURE = MakeMusicFailure(0x0137);
inline constexpr HRESULT DMUS_E_PORT_NOT_RENDER = MakeMusicFailure(0x0138);
inline constexpr HRESULT DMUS_E_DSOUND_NOT_SET = MakeMusicFailure(0x0139);
inline constexpr HRESULT DMUS_E_ALREADY_ACTIVATED = MakeMusicFailure(0x013A);
inline constexpr HRESULT DMUS_E_INVALIDBUFFER = MakeMusicFailure(0x013B);
inline constexpr HRESULT DMUS_E_WAVEFORMATNOTSUPPORTED = MakeMusicFailure(0x013C);
inline constexpr HRESULT DMUS_E_SYNTHINACTIVE = MakeMusicFailure(0x013D);
inline constexpr HRESULT DMUS_E_DSOUND_ALREADY_SET = MakeMusicFailure(0x013E);
inline constexpr HRESULT DMUS_E_INVALID_EVENT = MakeMusicFailure(0x013F);
inline constexpr HRESULT DMUS_E_UNSUPPORTED_STREAM = MakeMusicFailure(0x0150);
inline constexpr HRESULT DMUS_E_ALREADY_INITED = MakeMusicFailure(0x0151);
inline constexpr HRESULT DMUS_E_INVALID_BAND = MakeMusicFailure(0x0152);
inline constexpr HRESULT DMUS_E_NO_MASTER_CLOCK = MakeMusicFailure(0x0160);
inline constexpr HRESULT DMUS_E_LOADER_NOCLASSID = MakeMusicFailure(0x0170);
inline constexpr HRESULT DMUS_E_LOADER_BADPATH = MakeMusicFailure(0x0171);
inline constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = MakeMusicFailure(0x0172);
inline constexpr HRESULT DMUS_E_LOADER_FORMATNOTSUPPORTED = MakeMusicFailure(0x0173);
inline constexpr HRESULT DMUS_E_LOADER_FAILEDCREATE = MakeMusicFailure(0x0174);
inline constexpr HRESULT DMUS_E_LOADER_OBJECTNOTFOUND = MakeMusicFailure(0x0175);
inline constexpr HRESULT DMUS_E_LOADER_NOFILENAME = MakeMusicFailure(0x0176);
inline constexpr HRESULT DMUS_E_INVALIDFILE = MakeMusicFailure(0x0200);
inline constexpr HRESULT DMUS_E_ALREADY_EXISTS = MakeMusicFailure(0x0201);
inline constexpr HRESULT DMUS_E_OUT_OF_RANGE = MakeMusicFailure(0x0202);
inline constexpr HRESULT DMUS_E_SEGMENT_INIT_FAILED = MakeMusicFailure(0x0203);
inline constexpr HRESULT DMUS_E_ALREADY_SENT = MakeMusicFailure(0x0204);
inline constexpr HRESULT DMUS_E_CANNOT_FREE = MakeMusicFailure(0x0205);
inline constexpr HRESULT DMUS_E_CANNOT_OPEN_PORT = MakeMusicFailure(0x0206);
inline constexpr HRESULT DMUS_E_CANNOT_CONVERT = MakeMusicFailure(0x0207);
inline constexpr HRESULT DMUS_E_DESCEND_CHUNK_FAIL = MakeMusicFailure(0x0210);
inline constexpr HRESULT DMUS_E_NOT_LOADED = MakeMusicFailure(0x0211);
inline constexpr HRESULT DMUS_E_AUDIOPATHS_NOT_VALID = MakeMusicFailure(0x0295);
inline constexpr HRESULT DMUS_E_AUDIOPATHS_IN_USE = MakeMusicFailure(0x0296);
inline constexpr HRESULT DMUS_E_NO_AUDIOPATH_CONFIG = MakeMusicFailure(0x0297);
inline constexpr HRESULT DMUS_E_AUDIOPATH_INACTIVE = MakeMusicFailure(0x0298);
inline constexpr HRESULT DMUS_E_AUDIOPATH_NOBUFFER = MakeMusicFailure(0x0299);
inline constexpr HRESULT DMUS_E_AUDIOPATH_NOPORT = MakeMusicFailure(0x029A);
inline constexpr HRESULT DMUS_E_NO_AUDIOPATH = MakeMusicFailure(0x029B);
inline constexpr HRESULT DMUS_E_INVALIDCHUNK = MakeMusicFailure(0x029C);
inline constexpr HRESULT DMUS_E_AUDIOPATH_NOGLOBALFXBUFFER = MakeMusicFailure(0x029D);
inline constexpr HRESULT DMUS_E_INVALID_CONTAINER_OBJECT = MakeMusicFailure(0x029E);

// Failures of the sound output (the same facility, codes in steps of ten).
inline constexpr HRESULT DSERR_ALLOCATED = MakeMusicFailure(0x000A);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeMusicFailure(0x001E);
inline constexpr HRESULT DSERR_INVALIDCALL = MakeMusicFailure(0x0032);
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeMusicFailure(0x0046);
inline constexpr HRESULT DSERR_BADFORMAT = MakeMusicFailure(0x0064);
inline constexpr HRESULT DSERR_NODRIVER = MakeMusicFailure(0x0078);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeMusicFailure(0x0082);
inline constexpr HRESULT DSERR_BUFFERLOST = MakeMusicFailure(0x0096);
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeMusicFailure(0x00A0);
inline constexpr HRESULT DSERR_UNINITIALIZED = MakeMusicFailure(0x00AA);
inline constexpr HRESULT DSERR_BUFFERTOOSMALL = MakeMusicFailure(0x00B4);
inline constexpr HRESULT DSERR_DS8_REQUIRED = MakeMusicFailure(0x00BE);
inline constexpr HRESULT DSERR_SENDLOOP = MakeMusicFailure(0x00C8);
inline constexpr HRESULT DSERR_BADSENDBUFFERGUID = MakeMusicFailure(0x00D2);
inline constexpr HRESULT DSERR_FXUNAVAILABLE = MakeMusicFailure(0x00DC);
inline constexpr HRESULT DSERR_OBJECTNOTFOUND = MakeMusicFailure(0x1161);
// The sound output's names for generic codes.
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DSERR_ACCESSDENIED = E_ACCESSDENIED;
inline constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;

// Class contexts of CoCreateInstance.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 2;

// Standard audio-path types.
inline constexpr DWORD DMUS_APATH_SHARED_STEREOPLUSREVERB = 1;
inline constexpr DWORD DMUS_APATH_DYNAMIC_3D = 6;
inline constexpr DWORD DMUS_APATH_DYNAMIC_MONO = 7;
inline constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;

// Segment flags of PlaySegmentEx.
inline constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
inline constexpr DWORD DMUS_SEGF_CONTROL = 0x200;

inline constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFFu;

// Stages and channels of GetObjectInPath.
inline constexpr DWORD DMUS_PCHANNEL_ALL = 0xFFFFFFFBu;
inline constexpr DWORD DMUS_PATH_AUDIOPATH_GRAPH = 0x2200;
inline constexpr DWORD DMUS_PATH_BUFFER = 0x6000;
inline constexpr DWORD DMUS_PATH_PRIMARY_BUFFER = 0x8000;

// Valid-data bits of DMUS_OBJECTDESC.
inline constexpr DWORD DMUS_OBJ_OBJECT = 0x1;
inline constexpr DWORD DMUS_OBJ_CLASS = 0x2;
inline constexpr DWORD DMUS_OBJ_NAME = 0x4;
inline constexpr DWORD DMUS_OBJ_CATEGORY = 0x8;
inline constexpr DWORD DMUS_OBJ_FILENAME = 0x10;
inline constexpr DWORD DMUS_OBJ_FULLPATH = 0x20;
inline constexpr DWORD DMUS_OBJ_MEMORY = 0x400;

// MIDI message type of a performance message.
inline constexpr DWORD DMUS_PMSGT_MIDI = 0;
// Performance-message flags: the reference time is valid and the message plays at once.
inline constexpr DWORD DMUS_PMSGF_REFTIME = 0x2;
inline constexpr DWORD DMUS_PMSGF_TOOL_IMMEDIATE = 0x4;

// Apply flags of the 3D setters.
inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;

// Processing modes of a 3D buffer.
inline constexpr DWORD DS3DMODE_NORMAL = 0;
inline constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
inline constexpr DWORD DS3DMODE_DISABLE = 2;

// A 128-bit identifier of a class, an interface, a parameter or an object.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) return false;
        }
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

struct D3DVECTOR {
    D3DVALUE x = 0.0f;
    D3DVALUE y = 0.0f;
    D3DVALUE z = 0.0f;
};

// Every setting of a 3D buffer at once.
struct DS3DBUFFER {
    DWORD dwSize = sizeof(DS3DBUFFER);
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle = 360;   // degrees
    DWORD dwOutsideConeAngle = 360;  // degrees
    D3DVECTOR vConeOrientation{0.0f, 0.0f, 1.0f};
    LONG lConeOutsideVolume = 0;      // hundredths of a decibel
    D3DVALUE flMinDistance = 1.0f;    // scene units
    D3DVALUE flMaxDistance = 1.0e9f;  // scene units
    DWORD dwMode = DS3DMODE_NORMAL;
};

// Every setting of a 3D listener at once.
struct DS3DLISTENER {
    DWORD dwSize = sizeof(DS3DLISTENER);
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront{0.0f, 0.0f, 1.0f};
    D3DVECTOR vOrientTop{0.0f, 1.0f, 0.0f};
    D3DVALUE flDistanceFactor = 1.0f;  // metres per scene unit
    D3DVALUE flRolloffFactor = 1.0f;
    D3DVALUE flDopplerFactor = 1.0f;
};

// The file time of an object description.
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};
struct DMUS_VERSION {
    DWORD dwVersionMS = 0;
    DWORD dwVersionLS = 0;
};

inline constexpr int DMUS_MAX_NAME = 64;
inline constexpr int DMUS_MAX_CATEGORY = 64;
inline constexpr int DMUS_MAX_FILENAME = 260;

// What the loader is asked for: a class, and where its data is (a file or a memory image).
// Laid out to be exactly kObjectDescSize bytes, the size the loader checks in dwSize.
struct DMUS_OBJECTDESC {
    DWORD dwSize = 0;
    DWORD dwValidData = 0;
    GUID guidObject;
    GUID guidClass;
    FILETIME ftDate;
    DMUS_VERSION vVersion;
    WCHAR wszName[DMUS_MAX_NAME] = {};
    WCHAR wszCategory[DMUS_MAX_CATEGORY] = {};
    WCHAR wszFileName[DMUS_MAX_FILENAME] = {};
    LONGLONG llMemLength = 0;         // bytes at pbMemData
    const BYTE* pbMemData = nullptr;  // read only; stays valid for the life of the process
};
inline constexpr DWORD kObjectDescSize = 848;
static_assert(sizeof(DMUS_OBJECTDESC) == kObjectDescSize);

// Settings of the audio engine for InitAudio; the library passes none of its own.
struct DMUS_AUDIOPARAMS {
    DWORD dwSize = sizeof(DMUS_AUDIOPARAMS);
    BOOL fInitNow = 0;
    DWORD dwValidData = 0;
    DWORD dwFeatures = 0;
    DWORD dwVoices = 0;
    DWORD dwSampleRate = 0;  // hertz
    CLSID clsidDefaultSynth;
};

// A range of MIDI notes, 0..127.
struct DMUS_NOTERANGE {
    DWORD dwLowNote = 0;
    DWORD dwHighNote = 127;
};

struct DMUS_TIMESIGNATURE {
    MUSIC_TIME mtTime = 0;
    BYTE bBeatsPerMeasure = 4;
    BYTE bBeat = 4;  // the note value of one beat: 4 = a quarter note
    WORD wGridsPerBeat = 4;
};

struct IDirectMusicGraph;
struct IUnknown;

// The header every performance message starts with.
struct DMUS_PMSG {
    DWORD dwSize = 0;
    MUSIC_TIME mtTime = 0;
    REFERENCE_TIME rtTime = 0;
    DWORD dwFlags = 0;
    DWORD dwPChannel = 0;
    DWORD dwVirtualTrackID = 0;
    DWORD dwType = 0;
    DWORD dwVoiceID = 0;
    DWORD dwGroupID = 0;
    IDirectMusicGraph* pGraph = nullptr;
    IUnknown* punkUser = nullptr;
};

// One MIDI channel message.
struct DMUS_MIDI_PMSG : DMUS_PMSG {
    BYTE bStatus = 0;
    BYTE bByte1 = 0;
    BYTE bByte2 = 0;
    BYTE bPad[5] = {};
};
inline constexpr ULONG kMidiPMsgSize = 64;
static_assert(sizeof(DMUS_MIDI_PMSG) == kMidiPMsgSize);

}  // namespace tonalink
