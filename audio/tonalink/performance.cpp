/*
 * Drives a DirectMusic performance through one interface pointer, m_pPerformance. Initialize has
 * to fill that pointer first, and ReleasePerformance, which the destructor also runs, closes and
 * empties it. The methods in between refuse an empty performance before they call the engine, and
 * hand the resulting HRESULT to the throwing helpers together with a function text and a number.
 * Playing leaves its result in the CSegment, downloading leaves its result in the CInstrument and
 * in m_pPort, and unloading goes through that port.
 */
#include "audio/tonalink/performance.h"

#include "audio/tonalink/audio_path.h"
#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"
#include "audio/tonalink/segment.h"

namespace tonalink {
namespace {

using detail::GuardedCall;

// Only in-process servers and handlers are asked for, so the object is not created in a separate
// process.
constexpr DWORD kCreateContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
// One size serves both parameters, and the assertion below stops the build on a target where LONG
// or float has another width.
constexpr DWORD kParamSize = 4;  // bytes of a volume (LONG) or a tempo (float)
static_assert(sizeof(LONG) == kParamSize && sizeof(float) == kParamSize);

// From here on, each text names a method and the numbers under it tell its checks apart in a
// failure. They are plain literals rather than __LINE__, so moving code does not change them.
constexpr const char* kInitialize = "CPerformance::Initialize()";
constexpr int kLineCreate = 139;

constexpr const char* kPlaySegment = "CPerformance::PlaySegment()";
constexpr int kLinePlay = 158;
constexpr int kLineStateInterface = 165;
constexpr int kLineNoState = 166;

constexpr const char* kStop = "CPerformance::Stop()";
constexpr int kLineStopGuard = 179;
constexpr int kLineStopEx = 182;

constexpr const char* kStopAll = "CPerformance::StopAll()";
constexpr int kLineStopAllGuard = 195;
constexpr int kLineStopAll = 198;

constexpr const char* kSetMasterVolume = "CPerformance::SetMasterVolume()";
constexpr int kLineVolumeGuard = 313;
constexpr int kLineVolume = 316;

constexpr const char* kSendMidiMsg = "CPerformance::SendMidiMsg()";
constexpr int kLineAllocMsg = 228;
constexpr int kLineSendMsg = 246;

constexpr const char* kPChannelInfo = "CPerformance::PChannelInfo()";
constexpr int kLinePChannelGuard = 261;
constexpr int kLinePChannel = 264;

constexpr const char* kDownloadInstrument = "CPerformance::DownloadInstrument()";
constexpr int kLineDownloadGuard = 277;
constexpr int kLineDownload = 281;

constexpr const char* kUnloadInstrument = "CPerformance::UnloadInstrument()";
constexpr int kLineUnloadGuard = 296;
constexpr int kLineUnload = 299;

constexpr const char* kGetMasterVolume = "CPerformance::GetMasterVolume()";
constexpr int kLineGetVolumeGuard = 330;
constexpr int kLineGetVolume = 333;

constexpr const char* kSetMasterTempo = "CPerformance::SetMasterTempo()";
constexpr int kLineTempoGuard = 346;
constexpr int kLineTempo = 349;

constexpr const char* kGetMasterTempo = "CPerformance::GetMasterTempo()";
constexpr int kLineGetTempoGuard = 362;
constexpr int kLineGetTempo = 365;

constexpr const char* kIsPlaying = "CPerformance::IsPlaying()";
constexpr int kLineIsPlayingGuard = 378;
constexpr int kLineIsPlaying = 381;

}  // namespace

// A destructor may run on a performance that was never initialised; ReleasePerformance then
// returns S_FALSE and touches nothing.
CPerformance::~CPerformance() { ReleasePerformance(); }

HRESULT CPerformance::Initialize() {
    const HRESULT hr = CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, kCreateContext,
                                        IID_IDirectMusicPerformance8, detail::OutSlot(m_pPerformance));
    // The code is checked before the pointer, so a failed creation is reported with its own
    // HRESULT and not as a missing object.
    ThrowIfFailed(kInitialize, kLineCreate, hr);
    // A success that hands back no object is refused rather than called through later.
    ThrowIfAny(kInitialize, kLineCreate, m_pPerformance == nullptr);
    return hr;
}

HRESULT CPerformance::PlaySegment(CSegment& segment, CAudioPath* path, DWORD flags, LONGLONG startTime) {
    // The program always comes through the checked CAPathPerformance forms; a direct call on an
    // empty performance or segment is refused here instead of crashing.
    ThrowIfAny(kPlaySegment, kLinePlay, m_pPerformance == nullptr, segment.m_pSegment == nullptr);
    // A segment keeps the state of its latest play only; the earlier instance goes on sounding.
    detail::ReleaseSlot(segment.m_pSegmentState);
    // A null path stays null in the engine call, which selects the default audio path. The pointer
    // is only lent for the call.
    IUnknown* audioPath = path != nullptr ? path->m_pPath : nullptr;

    // The engine hands out the older state interface here, with a reference this method must
    // release. The segment keeps the newer interface, queried from it below.
    IDirectMusicSegmentState* state = nullptr;
    HRESULT hr = m_pPerformance->PlaySegmentEx(segment.m_pSegment, nullptr, nullptr, flags, startTime, &state, nullptr,
                                               audioPath);
    // By now the previous state has been given up, so a play that fails leaves the segment without
    // one.
    ThrowIfFailed(kPlaySegment, kLinePlay, hr);
    // A success without a state is an error too, because the query below would go through a null
    // pointer.
    if (state == nullptr) throw CDMusicException(kPlaySegment, DM_FAILED, kLineNoState);

    hr = state->QueryInterface(IID_IDirectMusicSegmentState8, detail::OutSlot(segment.m_pSegmentState));
    // Released before the query's result is checked: if the check came first, its throw would skip
    // this line and leak the reference. After a good query the segment holds its own reference.
    state->Release();
    ThrowIfFailed(kPlaySegment, kLineStateInterface, hr);
    return hr;
}

HRESULT CPerformance::Stop(CSegment& segment, LONGLONG stopTime, DWORD flags) {
    ThrowIfAny(kStop, kLineStopGuard, m_pPerformance == nullptr, segment.m_pSegment == nullptr);
    // The segment itself, not its state: every playing instance of it stops.
    const HRESULT hr = m_pPerformance->StopEx(segment.m_pSegment, stopTime, flags);
    // A segment that is not playing is no reason to throw unless the engine returns a failure
    // code; success codes, S_FALSE included, go back to the caller.
    ThrowIfFailed(kStop, kLineStopEx, hr);
    return hr;
}

HRESULT CPerformance::StopAll() {
    ThrowIfAny(kStopAll, kLineStopAllGuard, m_pPerformance == nullptr);
    // A null segment and a null state mean everything that plays, and zero time and flags mean at
    // once.
    const HRESULT hr = m_pPerformance->Stop(nullptr, nullptr, 0, 0);
    ThrowIfFailed(kStopAll, kLineStopAll, hr);
    return hr;
}

HRESULT CPerformance::SetMasterVolume(long volume) {
    ThrowIfAny(kSetMasterVolume, kLineVolumeGuard, m_pPerformance == nullptr);
    // Where long has eight bytes, passing the address of volume itself would offer the wrong
    // width. A volume of -600, six decibels down, fits a LONG easily; values outside 32 bits do
    // not survive the cast.
    LONG value = static_cast<LONG>(volume);  // the platform reads exactly four bytes
    const HRESULT hr = m_pPerformance->SetGlobalParam(GUID_PerfMasterVolume, &value, kParamSize);
    ThrowIfFailed(kSetMasterVolume, kLineVolume, hr);
    return hr;
}

HRESULT CPerformance::ReleasePerformance() {
    // Makes a repeated release harmless: there is nothing left to close, and S_FALSE tells the
    // caller so.
    if (m_pPerformance == nullptr) return S_FALSE;
    (void)m_pPerformance->CloseDown();
    // CloseDown has to come before this, while the interface can still be called. Its result is
    // dropped so that a failed close cannot keep the reference alive.
    detail::ReleaseSlot(m_pPerformance);
    return S_OK;
}

// Allocates a message from the performance, fills it, optionally lets graph stamp it, and sends
// it. Until SendPMsg succeeds the message belongs to this method, so each failure after the
// allocation frees it; after that the performance owns it and it must not be touched.
HRESULT CPerformance::SendMidiMsg(BYTE status, BYTE data1, BYTE data2, DWORD pchannel, IDirectMusicGraph* graph) {
    ThrowIfAny(kSendMidiMsg, kLineAllocMsg, m_pPerformance == nullptr);
    DMUS_PMSG* allocated = nullptr;
    // The size asked for must cover the whole MIDI message and not just the common header, since
    // the fields written below lie beyond that header.
    HRESULT hr = m_pPerformance->AllocPMsg(kMidiPMsgSize, &allocated);
    ThrowIfFailed(kSendMidiMsg, kLineAllocMsg, hr);
    if (allocated == nullptr) throw CDMusicException(kSendMidiMsg, DM_FAILED, kLineAllocMsg);

    // The cast is valid because the MIDI message extends the common one and the allocation was
    // made with the MIDI size.
    auto* message = static_cast<DMUS_MIDI_PMSG*>(allocated);
    message->dwFlags = DMUS_PMSGF_TOOL_IMMEDIATE;  // at once, no time stamp of ours
    message->dwPChannel = pchannel;
    message->dwType = DMUS_PMSGT_MIDI;
    // The three bytes go out unchecked and as given: 0x90, 60, 100 is a note-on for middle C at
    // velocity 100. The channel the note reaches follows from pchannel.
    message->bStatus = status;
    message->bByte1 = data1;
    message->bByte2 = data2;

    if (graph != nullptr) {
        // Stamping comes after the fields are filled, because a graph picks the next tool by
        // looking at the message's type and channel.
        hr = graph->StampPMsg(message);
        if (FAILED(hr)) {
            (void)m_pPerformance->FreePMsg(message);
            // A stamping failure comes back as a return value, unlike the allocation and sending
            // failures, which throw. Callers that pass a graph must look at the result.
            return hr;
        }
    }
    hr = m_pPerformance->SendPMsg(message);
    if (FAILED(hr)) {
        // A message the performance did not take is still ours to free.
        (void)m_pPerformance->FreePMsg(message);
        throw CDMusicException(kSendMidiMsg, hr, kLineSendMsg);
    }
    return hr;
}

HRESULT CPerformance::PChannelInfo(DWORD pchannel, IDirectMusicPort8** port, DWORD* group, DWORD* mchannel) {
    ThrowIfAny(kPChannelInfo, kLinePChannelGuard, m_pPerformance == nullptr);
    // The output pointers go to the engine as they are; only the performance itself is checked
    // here.
    const HRESULT hr = m_pPerformance->PChannelInfo(pchannel, port, group, mchannel);
    ThrowIfFailed(kPChannelInfo, kLinePChannel, hr);
    return hr;
}

// Downloads the instrument for one performance channel and records where it went: the downloaded
// object in the instrument, the port in both objects. The guard packs five conditions into three
// arguments, so all of them share one number.
HRESULT CPerformance::DownloadInstrument(CInstrument& instrument, DWORD pchannel, DWORD* group, DWORD* mchannel,
                                         DMUS_NOTERANGE noteRange) {
    // A filled downloaded-instrument slot is refused rather than overwritten and lost.
    ThrowIfAny(kDownloadInstrument, kLineDownloadGuard, m_pPerformance == nullptr,
               group == nullptr || mchannel == nullptr,
               instrument.m_pInstrument == nullptr || instrument.m_pDownloaded != nullptr);
    const HRESULT hr = m_pPerformance->DownloadInstrument(instrument.m_pInstrument, pchannel, &instrument.m_pDownloaded,
                                                          &noteRange, 1, &m_pPort, group, mchannel);
    ThrowIfFailed(kDownloadInstrument, kLineDownload, hr);
    // Reached only after a successful download, so a failed one leaves the instrument's earlier
    // port in place.
    instrument.m_pPort = m_pPort;
    return hr;
}

HRESULT CPerformance::UnloadInstrument(CInstrument& instrument) {
    ThrowIfAny(kUnloadInstrument, kLineUnloadGuard, m_pPerformance == nullptr, m_pPort == nullptr,
               instrument.m_pDownloaded == nullptr);
    // m_pPort stays null until a download fills it, which is why the guard above tests it as well
    // as the performance.
    const HRESULT hr = m_pPort->UnloadInstrument(instrument.m_pDownloaded);
    ThrowIfFailed(kUnloadInstrument, kLineUnload, hr);
    // The reference is dropped only once the port has unloaded the data. After a failure the
    // instrument still holds it, so the unload can be tried again.
    detail::ReleaseSlot(instrument.m_pDownloaded);
    return hr;
}

HRESULT CPerformance::GetMasterVolume(long* volume) {
    ThrowIfAny(kGetMasterVolume, kLineGetVolumeGuard, m_pPerformance == nullptr, volume == nullptr);
    // The engine writes four bytes, which would fill only half of an eight-byte long and lose the
    // sign of a negative volume. The value is widened from this local after success, so a failure
    // leaves the caller's variable alone.
    LONG value = 0;
    const HRESULT hr = m_pPerformance->GetGlobalParam(GUID_PerfMasterVolume, &value, kParamSize);
    ThrowIfFailed(kGetMasterVolume, kLineGetVolume, hr);
    *volume = value;
    return hr;
}

HRESULT CPerformance::SetMasterTempo(float tempo) {
    ThrowIfAny(kSetMasterTempo, kLineTempoGuard, m_pPerformance == nullptr);
    // The float is passed as its four raw bytes, with no conversion: 2.0 asks for double speed,
    // 0.5 for half.
    const HRESULT hr = m_pPerformance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, kParamSize);
    ThrowIfFailed(kSetMasterTempo, kLineTempo, hr);
    return hr;
}

HRESULT CPerformance::GetMasterTempo(float* tempo) {
    ThrowIfAny(kGetMasterTempo, kLineGetTempoGuard, m_pPerformance == nullptr, tempo == nullptr);
    // No local is needed as for the volume, because float already has the width the engine writes.
    const HRESULT hr = m_pPerformance->GetGlobalParam(GUID_PerfMasterTempo, tempo, kParamSize);
    ThrowIfFailed(kGetMasterTempo, kLineGetTempo, hr);
    return hr;
}

HRESULT CPerformance::IsPlaying(CSegment& segment) {
    ThrowIfAny(kIsPlaying, kLineIsPlayingGuard, m_pPerformance == nullptr, segment.m_pSegment == nullptr);
    // Both answers are success codes, so ThrowIfFailed lets S_FALSE through. Callers must compare
    // with S_OK; SUCCEEDED would be true for a silent segment as well.
    const HRESULT hr = m_pPerformance->IsPlaying(segment.m_pSegment, nullptr);
    ThrowIfFailed(kIsPlaying, kLineIsPlaying, hr);
    return hr;
}

HRESULT CPerformance::AdjustTime(REFERENCE_TIME amount) {
    // The engine call sits in a lambda because arguments are evaluated before GuardedCall runs;
    // written directly, it would go through the null pointer before the guard could refuse it. The
    // methods below use the same form.
    return GuardedCall("CPerformance::AdjutTime()", 393, m_pPerformance == nullptr,
                       [&] { return m_pPerformance->AdjustTime(amount); });
}

HRESULT CPerformance::GetLatencyTime(REFERENCE_TIME* time) {
    return GuardedCall("CPerformance::GetLatencyTime()", 406, m_pPerformance == nullptr, time == nullptr,
                       [&] { return m_pPerformance->GetLatencyTime(time); });
}

HRESULT CPerformance::SetPrepareTime(DWORD milliseconds) {
    return GuardedCall("CPerformance::SetPrepareTime()", 420, m_pPerformance == nullptr,
                       [&] { return m_pPerformance->SetPrepareTime(milliseconds); });
}

HRESULT CPerformance::GetPrepareTime(DWORD* milliseconds) {
    return GuardedCall("CPerformance::GetPrepareTime()", 435, m_pPerformance == nullptr, milliseconds == nullptr,
                       [&] { return m_pPerformance->GetPrepareTime(milliseconds); });
}

HRESULT CPerformance::GetQueueTime(REFERENCE_TIME* time) {
    return GuardedCall("CPerformance::GetQueueTime()", 448, m_pPerformance == nullptr, time == nullptr,
                       [&] { return m_pPerformance->GetQueueTime(time); });
}

HRESULT CPerformance::GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD flags) {
    // Only the output pointer is guarded; time and flags are passed on for the engine to judge.
    return GuardedCall("CPerformance::GetResolvedTime()", 461, m_pPerformance == nullptr, resolved == nullptr,
                       [&] { return m_pPerformance->GetResolvedTime(time, resolved, flags); });
}

HRESULT CPerformance::GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime) {
    // Either output may be null.
    return GuardedCall("CPerformance::GetTime()", 474, m_pPerformance == nullptr,
                       [&] { return m_pPerformance->GetTime(referenceTime, musicTime); });
}

HRESULT CPerformance::MusicToReferenceTime(MUSIC_TIME musicTime, REFERENCE_TIME* referenceTime) {
    // The result depends on the tempo: at 120 beats a minute, 768 ticks, one quarter note, last
    // half a second, or 5,000,000 units of 100 nanoseconds.
    return GuardedCall("CPerformance::MusicToReferenceTime()", 487, m_pPerformance == nullptr, referenceTime == nullptr,
                       [&] { return m_pPerformance->MusicToReferenceTime(musicTime, referenceTime); });
}

HRESULT CPerformance::ReferenceToMusicTime(REFERENCE_TIME referenceTime, MUSIC_TIME* musicTime) {
    return GuardedCall("CPerformance::ReferenceToMusicTime()", 500, m_pPerformance == nullptr, musicTime == nullptr,
                       [&] { return m_pPerformance->ReferenceToMusicTime(referenceTime, musicTime); });
}

HRESULT CPerformance::RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset, DMUS_TIMESIGNATURE* signature,
                                   MUSIC_TIME* time) {
    // The signature is an input here, though it is passed by pointer, and it is needed to turn
    // measures and beats into ticks.
    return GuardedCall("CPerformance::RhythmToTime()", 513, m_pPerformance == nullptr, signature == nullptr,
                       time == nullptr,
                       [&] { return m_pPerformance->RhythmToTime(measure, beat, grid, offset, signature, time); });
}

HRESULT CPerformance::TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure, BYTE* beat,
                                   BYTE* grid, short* offset) {
    constexpr const char* kText = "CPerformance::TimeToRhythm()";
    // Six things to check, three to a guard.
    ThrowIfAny(kText, 526, m_pPerformance == nullptr, signature == nullptr, measure == nullptr);
    // Separate numbers, 526 and 527, show which half of the pointers was refused, and 528 marks a
    // failure of the engine call itself.
    ThrowIfAny(kText, 527, beat == nullptr, grid == nullptr, offset == nullptr);
    const HRESULT hr = m_pPerformance->TimeToRhythm(time, signature, measure, beat, grid, offset);
    ThrowIfFailed(kText, 528, hr);
    return hr;
}

HRESULT CPerformance::Invalidate(MUSIC_TIME time, DWORD flags) {
    return GuardedCall("CPerformance::Invalidate()", 540, m_pPerformance == nullptr,
                       [&] { return m_pPerformance->Invalidate(time, flags); });
}

HRESULT CPerformance::GetBumperLength(DWORD* milliseconds) {
    return GuardedCall("CPerformance::GetBumperLength()", 554, m_pPerformance == nullptr, milliseconds == nullptr,
                       [&] { return m_pPerformance->GetBumperLength(milliseconds); });
}

HRESULT CPerformance::SetBumperLength(DWORD milliseconds) {
    return GuardedCall("CPerformance::SetBumperLength()", 568, m_pPerformance == nullptr,
                       [&] { return m_pPerformance->SetBumperLength(milliseconds); });
}

}  // namespace tonalink
