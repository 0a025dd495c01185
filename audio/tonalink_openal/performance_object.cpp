/*
 * Checks the arguments and state of each call, then hands the work to the mixer under the id that
 * InitAudio got for this performance. A segment goes to the mixer as a path id, a sound, a repeat
 * count and a start in seconds, with its own address as a key by which it can be stopped or
 * queried later. Calls that need the mixer answer DMUS_E_DSOUND_NOT_SET before InitAudio and after
 * CloseDown. Time is kept in two scales, 100 ns reference units from the mixer's clock and music
 * ticks that follow the master tempo. Messages are tracked in one set for the whole process, not
 * per performance.
 */
#include "audio/tonalink_openal/performance_object.h"

#include "audio/tonalink_openal/audio_path_object.h"
#include "audio/tonalink_openal/music_object.h"
#include "audio/tonalink_openal/port_object.h"
#include "audio/tonalink_openal/segment_object.h"
#include "audio/tonalink_openal/segment_state_object.h"
#include "audio/tonalink_openal/volume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace tonalink_openal {

using namespace tonalink;

namespace {

constexpr float kMinMasterTempo = 0.01f;
constexpr float kMaxMasterTempo = 100.0f;
// Converts between seconds and reference time: half a second is 5,000,000 units.
constexpr REFERENCE_TIME kReferenceTicksPerSecond = 10'000'000;  // 100 ns units
// How far ahead of now a message can still be placed: the mixer's period and a stream buffer.
constexpr REFERENCE_TIME kLatency = 30 * 10'000;

// Messages handed out by AllocPMsg, so that a stray pointer is refused instead of freed.
std::mutex g_messagesLock;
std::set<const DMUS_PMSG*> g_messages;

// Compares addresses only and never reads the message, so a pointer that did not come from
// AllocPMsg can be tested too.
bool OwnsMessage(const DMUS_PMSG* message) {
    std::lock_guard lock(g_messagesLock);
    return g_messages.count(message) != 0;
}

void ReleaseMessage(DMUS_PMSG* message) {
    {
        std::lock_guard lock(g_messagesLock);
        // The address leaves the set before the memory is given back. The other way round, the
        // allocator could hand the same address to another thread's AllocPMsg, and this erase
        // would then remove the new message's entry.
        g_messages.erase(message);
    }
    ::operator delete(static_cast<void*>(message));
}

// The caller must have made sure of at least four bytes. Eight or more are read as a 64-bit value,
// anything shorter as a signed 32-bit one, so a size of 6 uses the first four bytes. The copy
// through memcpy keeps this valid for data that is not aligned.
std::int64_t ReadInteger(const void* data, DWORD size) {
    if (size >= sizeof(std::int64_t)) {
        std::int64_t value = 0;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Picks the width as ReadInteger does, so a value written with one size reads back with the same
// size. Fewer than eight bytes get the low 32 bits, and bytes beyond the chosen width stay as they
// were.
void WriteInteger(void* data, DWORD size, std::int64_t value) {
    if (size >= sizeof(std::int64_t)) {
        std::memcpy(data, &value, sizeof value);
        return;
    }
    const auto narrow = static_cast<std::int32_t>(value);
    std::memcpy(data, &narrow, sizeof narrow);
}

}  // namespace

PerformanceObject::~PerformanceObject() { CloseDown(); }

HRESULT PerformanceObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusicPerformance8});
}

// Needs a ready performance, since it goes through m_mixer; the public methods test Ready() before
// they come here.
REFERENCE_TIME PerformanceObject::Now() const { return m_mixer->Now(m_id) + m_adjustment; }

HRESULT PerformanceObject::InitAudio(IDirectMusic8** music, IDirectSound** directSound, HWND, DWORD defaultPathType,
                                     DWORD, DWORD, DMUS_AUDIOPARAMS*) {
    // A second call without a CloseDown between is refused, because it would overwrite the
    // references held from the first one.
    if (Ready()) return DMUS_E_ALREADY_INITED;
    if (directSound != nullptr && *directSound != nullptr) return E_NOTIMPL;  // only our own output
    // Type 0 asks for no default path. PlaySegmentEx then needs a path in each call until
    // SetDefaultAudioPath supplies one.
    if (defaultPathType != 0 && !IsKnownPathType(defaultPathType)) return E_INVALIDARG;
    MusicObject* engine = nullptr;
    if (music != nullptr && *music != nullptr) {
        engine = dynamic_cast<MusicObject*>(*music);
        if (engine == nullptr) return E_INVALIDARG;
        // The performance keeps its own reference beside the caller's; CloseDown gives it back.
        engine->AddRef();
    } else {
        engine = new MusicObject();
        if (music != nullptr) {
            // The new object's first reference stays with the performance, so the caller needs a
            // second one for the pointer returned in music.
            engine->AddRef();
            *music = engine;
        }
    }
    std::shared_ptr<Mixer> mixer = engine->OpenMixer();
    if (!mixer) {
        // Drops only the performance's reference. No member has been set yet, so the performance
        // stays uninitialised and InitAudio can be tried again; an engine already returned through
        // music remains the caller's to release.
        engine->Release();
        return DSERR_NODRIVER;
    }
    m_music = engine;
    m_mixer = std::move(mixer);
    m_id = m_mixer->AddPerformance();
    m_port = new PortObject();
    if (defaultPathType != 0) m_defaultPath = new AudioPathObject(m_mixer, m_id, defaultPathType, true);
    return S_OK;
}

HRESULT PerformanceObject::PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD flags, LONGLONG,
                                         IDirectMusicSegmentState** state, IUnknown*, IUnknown* audioPath) {
    // Cleared before any check, so a failed call never leaves an old pointer in the caller's
    // variable.
    if (state != nullptr) *state = nullptr;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (source == nullptr) return E_POINTER;
    auto* segment = dynamic_cast<SegmentObject*>(source);
    if (segment == nullptr) return E_INVALIDARG;
    // The default path serves only when the caller names none; a path given in the call takes
    // precedence without replacing the default.
    AudioPathObject* path = m_defaultPath;
    if (audioPath != nullptr) {
        path = dynamic_cast<AudioPathObject*>(audioPath);
        if (path == nullptr) return E_INVALIDARG;
    }
    if (path == nullptr) return DMUS_E_NO_AUDIOPATH;
    // The id is compared together with the mixer, because it was given out by that mixer. A path
    // made by another performance, or before a CloseDown, is turned away here.
    if (path->Performance() != m_id || path->MixerOf() != m_mixer) return DMUS_E_AUDIOPATHS_NOT_VALID;
    if (!m_mixer->PathIsActive(path->Id())) return DMUS_E_AUDIOPATH_INACTIVE;

    // A primary segment takes over from the primary one playing; secondary ones, control
    // segments among them, play beside it.
    const bool primary = (flags & (DMUS_SEGF_SECONDARY | DMUS_SEGF_CONTROL)) == 0;
    // The voice number is kept when the segment ends by itself or is stopped through StopEx, so
    // this may name a voice that no longer plays.
    if (primary && m_primaryVoice != 0) m_mixer->StopVoice(m_primaryVoice);

    const float tempo = m_mixer->MasterTempo(m_id);
    // Turns the start point from ticks into seconds at the current tempo. With 1536 ticks per
    // second, a start point of 3072 is 2 seconds in at tempo 1.0 and 1 second in at tempo 2.0. The
    // same tempo value goes to the state object below, so both rest on one reading.
    const double startSeconds = segment->StartPoint() / (kTicksPerSecond * tempo);
    const int voice = m_mixer->Play(path->Id(), segment->Sound(), segment->Repeats(), startSeconds,
                                    reinterpret_cast<std::uintptr_t>(segment));
    // Voice 0 means that nothing was started, which is also why m_primaryVoice can use 0 for none.
    // A MIDI sound that fails is reported as a missing synthesizer.
    if (voice == 0) return segment->Sound()->IsMidi() ? DMUS_E_NOSYNTHSINK : E_FAIL;
    if (primary) m_primaryVoice = voice;
    if (state != nullptr) {
        MUSIC_TIME now = 0;
        ReferenceToMusicTime(Now(), &now);
        *state = new SegmentStateObject(m_mixer, voice, segment, now, tempo);
    }
    return S_OK;
}

// The kind of object decides the reach: a segment stops by its key within this performance, a
// state stops its one voice, a path stops by its path id, and null uses key 0, which no segment's
// address can equal. The stop time and flags are not used.
HRESULT PerformanceObject::StopEx(IUnknown* objectToStop, LONGLONG, DWORD) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // Stops are immediate: nothing the mixer plays is scheduled ahead.
    if (objectToStop == nullptr) {
        m_mixer->StopKey(m_id, 0);
        return S_OK;
    }
    if (auto* segment = dynamic_cast<SegmentObject*>(objectToStop)) {
        m_mixer->StopKey(m_id, reinterpret_cast<std::uintptr_t>(segment));
        return S_OK;
    }
    if (auto* instance = dynamic_cast<SegmentStateObject*>(objectToStop)) {
        m_mixer->StopVoice(instance->Voice());
        return S_OK;
    }
    if (auto* path = dynamic_cast<AudioPathObject*>(objectToStop)) {
        m_mixer->StopPath(path->Id());
        return S_OK;
    }
    return E_INVALIDARG;
}

// Segment and state are handled one after the other, so a call that gives both stops both. With
// neither it does the same as StopEx with null.
HRESULT PerformanceObject::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME, DWORD) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (segment == nullptr && state == nullptr) {
        m_mixer->StopKey(m_id, 0);
        return S_OK;
    }
    if (segment != nullptr) {
        auto* ours = dynamic_cast<SegmentObject*>(segment);
        if (ours == nullptr) return E_INVALIDARG;
        m_mixer->StopKey(m_id, reinterpret_cast<std::uintptr_t>(ours));
    }
    if (state != nullptr) {
        auto* ours = dynamic_cast<SegmentStateObject*>(state);
        if (ours == nullptr) return E_INVALIDARG;
        m_mixer->StopVoice(ours->Voice());
    }
    return S_OK;
}

HRESULT PerformanceObject::SetGlobalParam(REFGUID type, void* data, DWORD size) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (data == nullptr) return E_POINTER;
    if (type == GUID_PerfMasterVolume) {
        if (size < 4) return E_INVALIDARG;
        const std::int64_t volume = ReadInteger(data, size);
        // Tested in 64 bits before the cast to long, which can be 32 bits wide; a large value
        // would otherwise be cut down and might land inside the range.
        if (volume < kMinMasterVolume || volume > kMaxMasterVolume) return E_INVALIDARG;
        m_mixer->SetMasterVolume(m_id, static_cast<long>(volume));
        return S_OK;
    }
    if (type == GUID_PerfMasterTempo) {
        if (size < sizeof(float)) return E_INVALIDARG;
        float tempo = 1.0f;
        std::memcpy(&tempo, data, sizeof tempo);
        // NaN needs the isfinite test, since both range comparisons are false for it. The lower
        // bound also keeps the tempo above zero, which matters because the time conversions divide
        // by it.
        if (!std::isfinite(tempo) || tempo < kMinMasterTempo || tempo > kMaxMasterTempo) return E_INVALIDARG;
        m_mixer->SetMasterTempo(m_id, tempo);
        return S_OK;
    }
    return DMUS_E_SET_UNSUPPORTED;
}

HRESULT PerformanceObject::GetGlobalParam(REFGUID type, void* data, DWORD size) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (data == nullptr) return E_POINTER;
    if (type == GUID_PerfMasterVolume) {
        if (size < 4) return E_INVALIDARG;
        WriteInteger(data, size, m_mixer->MasterVolume(m_id));
        return S_OK;
    }
    if (type == GUID_PerfMasterTempo) {
        if (size < sizeof(float)) return E_INVALIDARG;
        const float tempo = m_mixer->MasterTempo(m_id);
        std::memcpy(data, &tempo, sizeof tempo);
        return S_OK;
    }
    return DMUS_E_GET_UNSUPPORTED;
}

// Does nothing when the performance is not ready, so it may be called repeatedly and again from
// the destructor. Voices are stopped and the performance is removed while m_mixer still points to
// the mixer; resetting it is what makes Ready() false. The engine's reference goes last.
HRESULT PerformanceObject::CloseDown() {
    if (!Ready()) return S_OK;
    m_mixer->StopKey(m_id, 0);
    if (m_defaultPath != nullptr) {
        m_defaultPath->Release();
        m_defaultPath = nullptr;
    }
    if (m_port != nullptr) {
        m_port->Release();
        m_port = nullptr;
    }
    m_mixer->RemovePerformance(m_id);
    m_mixer.reset();
    m_primaryVoice = 0;
    if (m_music != nullptr) {
        m_music->Release();
        m_music = nullptr;
    }
    return S_OK;
}

HRESULT PerformanceObject::CreateStandardAudioPath(DWORD type, DWORD, BOOL activate, IDirectMusicAudioPath8** path) {
    if (path == nullptr) return E_POINTER;
    *path = nullptr;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (!IsKnownPathType(type)) return E_INVALIDARG;
    *path = new AudioPathObject(m_mixer, m_id, type, activate != 0);
    return S_OK;
}

HRESULT PerformanceObject::GetDefaultAudioPath(IDirectMusicAudioPath8** path) {
    if (path == nullptr) return E_POINTER;
    *path = nullptr;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (m_defaultPath == nullptr) return DMUS_E_NO_AUDIOPATH;
    // The caller gets a reference of its own, so the path stays valid for it even if the default
    // is replaced or the performance closes.
    m_defaultPath->AddRef();
    *path = m_defaultPath;
    return S_OK;
}

// Null is allowed and leaves the performance without a default path, after which PlaySegmentEx
// without a path answers DMUS_E_NO_AUDIOPATH.
HRESULT PerformanceObject::SetDefaultAudioPath(IDirectMusicAudioPath8* path) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    AudioPathObject* ours = nullptr;
    if (path != nullptr) {
        ours = dynamic_cast<AudioPathObject*>(path);
        if (ours == nullptr || ours->Performance() != m_id) return DMUS_E_AUDIOPATHS_NOT_VALID;
        // The new reference is taken before the old one is released. When the same path is set
        // again, releasing first could destroy it.
        ours->AddRef();
    }
    if (m_defaultPath != nullptr) m_defaultPath->Release();
    m_defaultPath = ours;
    return S_OK;
}

// Works without InitAudio. The caller may ask for more than the header, as a MIDI message needs;
// the extra bytes start at zero and dwSize records the full size.
HRESULT PerformanceObject::AllocPMsg(ULONG size, DMUS_PMSG** message) {
    if (message == nullptr) return E_POINTER;
    *message = nullptr;
    if (size < sizeof(DMUS_PMSG)) return E_INVALIDARG;
    void* memory = ::operator new(size, std::nothrow);
    if (memory == nullptr) return E_OUTOFMEMORY;
    std::memset(memory, 0, size);
    auto* header = new (memory) DMUS_PMSG();
    header->dwSize = size;
    {
        std::lock_guard lock(g_messagesLock);
        g_messages.insert(header);
    }
    *message = header;
    return S_OK;
}

HRESULT PerformanceObject::FreePMsg(DMUS_PMSG* message) {
    if (message == nullptr) return E_POINTER;
    if (!OwnsMessage(message)) return E_INVALIDARG;
    ReleaseMessage(message);
    return S_OK;
}

// Ownership changes only on success: after any error return the message is still the caller's, to
// send again or to free. After S_OK the pointer must not be used.
HRESULT PerformanceObject::SendPMsg(DMUS_PMSG* message) {
    if (message == nullptr) return E_POINTER;
    if (!OwnsMessage(message)) return E_INVALIDARG;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // Messages play at once; a sent message belongs to the performance, which frees it.
    if (message->dwType == DMUS_PMSGT_MIDI && message->dwSize >= kMidiPMsgSize) {
        const auto* midi = static_cast<const DMUS_MIDI_PMSG*>(message);
        // The upper half comes from the message and the lower half from the performance channel:
        // status 0x90 on channel 18 gives 0x92. A status without its top bit is not sent, and the
        // two data bytes are cut to the seven bits that MIDI allows.
        const auto status = static_cast<std::uint8_t>((midi->bStatus & 0xF0u) | (message->dwPChannel & 0x0Fu));
        if ((status & 0x80u) != 0) {
            m_mixer->SendMidi(status, static_cast<std::uint8_t>(midi->bByte1 & 0x7F),
                              static_cast<std::uint8_t>(midi->bByte2 & 0x7F));
        }
    }
    // Reached for the other message types as well: they are accepted and freed without any sound.
    ReleaseMessage(message);
    return S_OK;
}

HRESULT PerformanceObject::PChannelInfo(DWORD pchannel, IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // Performance channels run over groups of sixteen MIDI channels on the one synthesizer.
    if (port != nullptr) {
        m_port->AddRef();
        *port = m_port;
    }
    // Groups count from 1 and MIDI channels from 0, so performance channel 35 is channel 3 of
    // group 3.
    if (group != nullptr) *group = 1 + pchannel / 16;
    if (mchannel != nullptr) *mchannel = pchannel % 16;
    return S_OK;
}

HRESULT PerformanceObject::DownloadInstrument(IDirectMusicInstrument*, DWORD,
                                              IDirectMusicDownloadedInstrument** downloaded, DMUS_NOTERANGE*, DWORD,
                                              IDirectMusicPort8** port, DWORD*, DWORD*) {
    if (downloaded != nullptr) *downloaded = nullptr;
    if (port != nullptr) *port = nullptr;
    // Instruments come from the synthesizer's soundfont; collections cannot be downloaded.
    return E_NOTIMPL;
}

// Both answers are success codes, so the caller has to compare with S_OK rather than test for
// failure. When a segment is given the state is not looked at.
HRESULT PerformanceObject::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    if (segment == nullptr && state == nullptr) return E_POINTER;
    if (segment != nullptr) {
        auto* ours = dynamic_cast<SegmentObject*>(segment);
        if (ours == nullptr) return E_INVALIDARG;
        return m_mixer->KeyIsPlaying(m_id, reinterpret_cast<std::uintptr_t>(ours)) ? S_OK : S_FALSE;
    }
    auto* ours = dynamic_cast<SegmentStateObject*>(state);
    if (ours == nullptr) return E_INVALIDARG;
    return m_mixer->VoiceIsPlaying(ours->Voice()) ? S_OK : S_FALSE;
}

HRESULT PerformanceObject::AdjustTime(REFERENCE_TIME amount) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // At most ten seconds either way per call.
    if (amount < -10 * kReferenceTicksPerSecond || amount > 10 * kReferenceTicksPerSecond) return E_INVALIDARG;
    // The limit holds for one call only, and amounts add up over calls. The mixer is not told: the
    // offset changes the times reported here, not what is playing.
    m_adjustment += amount;
    return S_OK;
}

HRESULT PerformanceObject::GetLatencyTime(REFERENCE_TIME* time) {
    if (time == nullptr) return E_POINTER;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    *time = Now() + kLatency;
    return S_OK;
}

HRESULT PerformanceObject::SetPrepareTime(DWORD milliseconds) {
    m_prepareTime = milliseconds;
    return S_OK;
}

HRESULT PerformanceObject::GetPrepareTime(DWORD* milliseconds) {
    if (milliseconds == nullptr) return E_POINTER;
    *milliseconds = m_prepareTime;
    return S_OK;
}

HRESULT PerformanceObject::GetQueueTime(REFERENCE_TIME* time) {
    if (time == nullptr) return E_POINTER;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    *time = Now() + kLatency;
    return S_OK;
}

// A time already far enough ahead comes back unchanged; an earlier one is moved to 300,000 units,
// or 30 ms, after now.
HRESULT PerformanceObject::GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD) {
    if (resolved == nullptr) return E_POINTER;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // Nothing can start before the latency time.
    *resolved = std::max(time, Now() + kLatency);
    return S_OK;
}

HRESULT PerformanceObject::GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime) {
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // The clock is read once, so both results describe the same moment. Either pointer may be
    // null.
    const REFERENCE_TIME now = Now();
    if (referenceTime != nullptr) *referenceTime = now;
    if (musicTime != nullptr) ReferenceToMusicTime(now, musicTime);
    return S_OK;
}

HRESULT PerformanceObject::MusicToReferenceTime(MUSIC_TIME musicTime, REFERENCE_TIME* referenceTime) {
    if (referenceTime == nullptr) return E_POINTER;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    // Uses the tempo of this moment for the whole span from zero. With 1536 ticks per second, 3072
    // ticks are 20,000,000 units at tempo 1.0 and 10,000,000 at tempo 2.0.
    const double seconds = musicTime / (kTicksPerSecond * m_mixer->MasterTempo(m_id));
    *referenceTime = static_cast<REFERENCE_TIME>(std::llround(seconds * kReferenceTicksPerSecond));
    return S_OK;
}

HRESULT PerformanceObject::ReferenceToMusicTime(REFERENCE_TIME referenceTime, MUSIC_TIME* musicTime) {
    if (musicTime == nullptr) return E_POINTER;
    if (!Ready()) return DMUS_E_DSOUND_NOT_SET;
    const double seconds = static_cast<double>(referenceTime) / kReferenceTicksPerSecond;
    *musicTime = static_cast<MUSIC_TIME>(std::llround(seconds * kTicksPerSecond * m_mixer->MasterTempo(m_id)));
    return S_OK;
}

namespace {
// Ticks of one beat and one grid step under a time signature; false for a signature that
// has no length.
bool RhythmUnits(const DMUS_TIMESIGNATURE& signature, double& beat, double& grid) {
    // The first two are divisors below, and a measure of no beats would make TimeToRhythm divide
    // by zero.
    if (signature.bBeat == 0 || signature.wGridsPerBeat == 0 || signature.bBeatsPerMeasure == 0) return false;
    // A whole note is four quarters, and bBeat says which part of it one beat is. With 768 ticks
    // per quarter, bBeat 4 gives 768 ticks and bBeat 8 gives 384; four grids to a 768-tick beat
    // are 192 ticks each.
    beat = kTicksPerQuarter * 4.0 / signature.bBeat;
    grid = beat / signature.wGridsPerBeat;
    return true;
}
}  // namespace

HRESULT PerformanceObject::RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset, DMUS_TIMESIGNATURE* signature,
                                        MUSIC_TIME* time) {
    if (signature == nullptr || time == nullptr) return E_POINTER;
    double beatTicks = 0.0;
    double gridTicks = 0.0;
    if (!RhythmUnits(*signature, beatTicks, gridTicks)) return E_INVALIDARG;
    // Counted from the signature's own start, mtTime. In 4/4 with four grids per beat and mtTime
    // 0, measure 2, beat 1, grid 3 and offset 5 give (2 * 4 + 1) * 768 + 3 * 192 + 5 = 7493. All
    // positions count from zero.
    const double ticks = signature->mtTime +
                         (static_cast<double>(measure) * signature->bBeatsPerMeasure + beat) * beatTicks +
                         grid * gridTicks + offset;
    *time = static_cast<MUSIC_TIME>(std::llround(ticks));
    return S_OK;
}

HRESULT PerformanceObject::TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure, BYTE* beat,
                                        BYTE* grid, short* offset) {
    if (signature == nullptr || measure == nullptr || beat == nullptr || grid == nullptr || offset == nullptr) {
        return E_POINTER;
    }
    double beatTicks = 0.0;
    double gridTicks = 0.0;
    if (!RhythmUnits(*signature, beatTicks, gridTicks)) return E_INVALIDARG;
    const double since = static_cast<double>(time) - signature->mtTime;
    // A time before the signature begins has no measure under it.
    if (since < 0.0) return E_INVALIDARG;
    const double measureTicks = beatTicks * signature->bBeatsPerMeasure;
    // Takes out the largest unit first and passes on the remainder. In the 4/4 example, 7493 holds
    // 2 measures of 3072, leaving 1349; then 1 beat, leaving 581; then 3 grids, leaving 5 as the
    // offset.
    const double measures = std::floor(since / measureTicks);
    double rest = since - measures * measureTicks;
    const double beats = std::floor(rest / beatTicks);
    rest -= beats * beatTicks;
    const double grids = std::floor(rest / gridTicks);
    rest -= grids * gridTicks;
    // Tested before the first result is stored, so a time too late for a WORD leaves the caller's
    // variables untouched.
    if (measures > 0xFFFF) return E_INVALIDARG;
    *measure = static_cast<WORD>(measures);
    *beat = static_cast<BYTE>(beats);
    *grid = static_cast<BYTE>(grids);
    *offset = static_cast<short>(std::lround(rest));
    return S_OK;
}

HRESULT PerformanceObject::Invalidate(MUSIC_TIME, DWORD) {
    // Nothing is prepared ahead of the mixer, so there is nothing to redo.
    return Ready() ? S_OK : DMUS_E_DSOUND_NOT_SET;
}

HRESULT PerformanceObject::GetBumperLength(DWORD* milliseconds) {
    if (milliseconds == nullptr) return E_POINTER;
    *milliseconds = m_bumperLength;
    return S_OK;
}

HRESULT PerformanceObject::SetBumperLength(DWORD milliseconds) {
    m_bumperLength = milliseconds;
    return S_OK;
}

}  // namespace tonalink_openal
