/*
 * Starts a performance's audio and connects it with audio paths, segments and MIDI messages.
 * Methods that reach the engine first check their preconditions, then throw on a failing result,
 * so a returned HRESULT is a success code. Initialize has to come first, because the other calls
 * refuse a missing performance. Path holders are passed in by the caller: methods that fill one
 * demand it empty, and methods that use one demand it filled. Playing and sending end in
 * CPerformance once the arguments are settled.
 */
#include "audio/tonalink/apath_performance.h"

#include "audio/tonalink/audio_path.h"
#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"
#include "audio/tonalink/segment_3d.h"

namespace tonalink {
namespace {

// These names and numbers go to ThrowIfAny and ThrowIfFailed to tell which check failed. A Guard
// number marks the preconditions, the others an engine call. The PlaySegment forms have a guard
// number alone, since CPerformance makes the engine call for them.
constexpr const char* kInitialize = "CAPathPerformance::Initialize()";
constexpr int kLineInitializeGuard = 136;
constexpr int kLineInitAudio = 142;

constexpr const char* kCreateAudioPath = "CAPathPerformance::CreateAudioPath()";
constexpr int kLineCreatePathGuard = 155;
constexpr int kLineCreatePath = 158;

constexpr const char* kPlay3D = "CAPathPerformance::PlaySegment(C3DSegment)";
constexpr int kLinePlay3DGuard = 184;

constexpr const char* kPlayPlain = "CAPathPerformance::PlaySegment(CSegment)";
constexpr int kLinePlayPlainGuard = 171;

constexpr const char* kGetDefaultPath = "CAPathPerformance::GetDefaultAudioPath()";
constexpr int kLineGetDefaultGuard = 205;
constexpr int kLineGetDefault = 208;

constexpr const char* kSetDefaultPath = "CAPathPerformance::SetDefaultAudioPath()";
constexpr int kLineSetDefaultGuard = 221;
constexpr int kLineSetDefault = 224;

constexpr const char* kRemoveDefaultPath = "CAPathPerformance::RemoveDefaultAudioPath()";
constexpr int kLineRemoveDefaultGuard = 237;
constexpr int kLineRemoveDefault = 240;

constexpr const char* kSendMidiMsg = "CAPathPerformance::SendMidiMsg()";
constexpr int kLineSendGuard = 253;
constexpr int kLineSendGraph = 261;
constexpr int kLineSendConvert = 271;

// Holds the one graph reference SendMidiMsg takes, released however the call ends.
class GraphReference {
public:
    GraphReference() = default;
    ~GraphReference() { detail::ReleaseSlot(m_pGraph); }
    // A copy would release the same single reference a second time.
    GraphReference(const GraphReference&) = delete;
    GraphReference& operator=(const GraphReference&) = delete;
    IDirectMusicGraph* m_pGraph = nullptr;
};

}  // namespace

CAPathPerformance::~CAPathPerformance() { ReleasePerformance(); }

HRESULT CAPathPerformance::Initialize(CDirectMusic& music, IDirectSound** directSound, HWND window,
                                      DWORD defaultPathType, DWORD pchannelCount, DWORD flags,
                                      DMUS_AUDIOPARAMS* params) {
    // Needs an initialised engine object and refuses a performance that already exists, which a
    // second start would otherwise replace.
    ThrowIfAny(kInitialize, kLineInitializeGuard, music.m_pMusic == nullptr, m_pPerformance != nullptr);
    // The base call provides m_pPerformance, which InitAudio is called on next.
    CPerformance::Initialize();
    // The slot's address: the slot holds the engine object, so every performance shares it.
    const HRESULT hr =
        m_pPerformance->InitAudio(&music.m_pMusic, directSound, window, defaultPathType, pchannelCount, flags, params);
    ThrowIfFailed(kInitialize, kLineInitAudio, hr);
    return hr;
}

HRESULT CAPathPerformance::CreateAudioPath(CAudioPath& path, DWORD type, DWORD pchannelCount, BOOL activate) {
    // A held path is refused rather than overwritten and lost.
    ThrowIfAny(kCreateAudioPath, kLineCreatePathGuard, m_pPerformance == nullptr, path.m_pPath != nullptr);
    // The engine writes the new path straight into the holder, which then owns the reference and
    // releases it in its destructor.
    const HRESULT hr = m_pPerformance->CreateStandardAudioPath(type, pchannelCount, activate, &path.m_pPath);
    ThrowIfFailed(kCreateAudioPath, kLineCreatePath, hr);
    return hr;
}

// Passes the segment's own path, so a position or volume set on that path affects this sound and
// leaves the others alone.
HRESULT CAPathPerformance::PlaySegment(C3DSegment& segment, DWORD flags, LONGLONG startTime) {
    ThrowIfAny(kPlay3D, kLinePlay3DGuard, m_pPerformance == nullptr, segment.m_pSegment == nullptr);
    return CPerformance::PlaySegment(segment, &segment.m_audioPath, flags, startTime);
}

HRESULT CAPathPerformance::PlaySegment(CSegment& segment, CAudioPath* path, DWORD flags, LONGLONG startTime) {
    // A null path is let through on purpose, as it selects the default path; just the performance
    // and the segment are checked.
    ThrowIfAny(kPlayPlain, kLinePlayPlainGuard, m_pPerformance == nullptr, segment.m_pSegment == nullptr);
    // The qualification matters: an unqualified call would pick this same overload and recurse
    // without end.
    return CPerformance::PlaySegment(segment, path, flags, startTime);
}

// The holder must be empty, as for CreateAudioPath, because it receives a reference of its own to
// the default path.
HRESULT CAPathPerformance::GetDefaultAudioPath(CAudioPath& path) {
    ThrowIfAny(kGetDefaultPath, kLineGetDefaultGuard, m_pPerformance == nullptr, path.m_pPath != nullptr);
    const HRESULT hr = m_pPerformance->GetDefaultAudioPath(&path.m_pPath);
    ThrowIfFailed(kGetDefaultPath, kLineGetDefault, hr);
    return hr;
}

HRESULT CAPathPerformance::SetDefaultAudioPath(CAudioPath& path) {
    // An empty holder is refused because a null path means "no default" to the engine; that
    // request has its own method, RemoveDefaultAudioPath.
    ThrowIfAny(kSetDefaultPath, kLineSetDefaultGuard, m_pPerformance == nullptr, path.m_pPath == nullptr);
    const HRESULT hr = m_pPerformance->SetDefaultAudioPath(path.m_pPath);
    ThrowIfFailed(kSetDefaultPath, kLineSetDefault, hr);
    return hr;
}

HRESULT CAPathPerformance::RemoveDefaultAudioPath() {
    ThrowIfAny(kRemoveDefaultPath, kLineRemoveDefaultGuard, m_pPerformance == nullptr);
    // From here until another default is set, a segment played with a null path has no default to
    // fall back on.
    const HRESULT hr = m_pPerformance->SetDefaultAudioPath(nullptr);
    ThrowIfFailed(kRemoveDefaultPath, kLineRemoveDefault, hr);
    return hr;
}

HRESULT CAPathPerformance::SendMidiMsg(BYTE status, BYTE data1, BYTE data2, DWORD pchannel, CAudioPath& path) {
    ThrowIfAny(kSendMidiMsg, kLineSendGuard, m_pPerformance == nullptr, path.m_pPath == nullptr);
    GraphReference graph;
    HRESULT hr = path.m_pPath->GetObjectInPath(0, DMUS_PATH_AUDIOPATH_GRAPH, 0, GUID_NULL, 0, IID_IDirectMusicGraph,
                                               detail::OutSlot(graph.m_pGraph));
    ThrowIfFailed(kSendMidiMsg, kLineSendGraph, hr);
    DWORD converted = 0;
    // Paths number their channels independently, so channel 0 of two paths can be two different
    // channels of the performance. The message needs the performance's number. If the conversion
    // throws, graph still gives its reference back.
    hr = path.m_pPath->ConvertPChannel(pchannel, &converted);
    ThrowIfFailed(kSendMidiMsg, kLineSendConvert, hr);
    // The local graph is destroyed after this call has returned, so the reference stays valid
    // throughout it.
    return CPerformance::SendMidiMsg(status, data1, data2, converted, graph.m_pGraph);
}

}  // namespace tonalink
