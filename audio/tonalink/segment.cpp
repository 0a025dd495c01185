/*
 * Manages a DirectMusic segment: copying it, downloading its instruments to performances, and
 * reading or changing its playing properties. Two pointers divide the work: m_pSegment is the
 * music itself, and m_pSegmentState is its latest play, set by CPerformance::PlaySegment, so
 * queries on the state need a play first. Download and Unload keep m_downloadedTo in step with the
 * platform, and ReleaseSegment uses that list to undo the downloads still open.
 */
#include "audio/tonalink/segment.h"

#include <algorithm>

#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"
#include "audio/tonalink/performance.h"

namespace tonalink {
namespace {

using detail::GuardedCall;

constexpr const char* kDownload = "CSegment::Download()";
constexpr int kLineDownloadGuard = 158;
constexpr int kLineDownload = 161;

constexpr const char* kUnload = "CSegment::Unload()";
constexpr int kLineUnloadGuard = 178;
constexpr int kLineUnload = 181;

constexpr const char* kConnectToDls = "CSegment::ConnectToDLS()";
constexpr int kLineConnectGuard = 200;
constexpr int kLineConnect = 204;

constexpr const char* kAssign = "(CSegment)CSegment::operator=(CSegment)";
constexpr int kLineAssignGuard = 368;
constexpr int kLineAssignClone = 373;
constexpr int kLineAssignQuery = 376;

// The group is a bit mask, so all 32 bits are set; the second value goes in the place of a track
// index.
constexpr DWORD kEveryTrackGroup = 0xFFFFFFFFu;
constexpr DWORD kEveryTrack = 0x80000000u;

}  // namespace

// The performances still listed must be alive at this point, because the list holds plain pointers
// and the unloads call through the platform with them.
CSegment::~CSegment() {
    ReleaseSegment();
    // Nothing reads the last state after this; its reference is ours to give back.
    detail::ReleaseSlot(m_pSegmentState);
}

CSegment& CSegment::operator=(const CSegment& source) {
    AssignClone(source, kAssign, kLineAssignGuard, kLineAssignClone, kLineAssignQuery);
    return *this;
}

// Makes this segment an independent copy of source. Downloads are not carried over, so the copy
// needs its own Download before it plays. A failed clone leaves the old segment intact, but a
// failed query comes after its release.
void CSegment::AssignClone(const CSegment& source, const char* memberFunction, int guardLine, int cloneLine,
                           int queryLine) {
    ThrowIfAny(memberFunction, guardLine, source.m_pSegment == nullptr);
    IDirectMusicSegment* copy = nullptr;
    // A start and an end of 0 ask for the whole segment.
    HRESULT hr = source.m_pSegment->Clone(0, 0, &copy);
    ThrowIfFailed(memberFunction, cloneLine, hr);
    if (copy == nullptr) throw CDMusicException(memberFunction, DM_FAILED, cloneLine);
    // The clone is taken before the old segment goes, so assigning a segment to itself works.
    ReleaseSegment();
    hr = copy->QueryInterface(IID_IDirectMusicSegment8, detail::OutSlot(m_pSegment));
    // Released before the check, so a throw cannot leak the clone's base reference.
    copy->Release();
    ThrowIfFailed(memberFunction, queryLine, hr);
}

HRESULT CSegment::Download(CPerformance& performance) {
    ThrowIfAny(kDownload, kLineDownloadGuard, m_pSegment == nullptr, performance.m_pPerformance == nullptr);
    m_pPerformance = performance.m_pPerformance;
    const HRESULT hr = m_pSegment->Download(m_pPerformance);
    ThrowIfFailed(kDownload, kLineDownload, hr);
    // Listed only after a success, and once per download, so the list counts how many unloads are
    // owed.
    m_downloadedTo.push_back(m_pPerformance);
    return hr;
}

HRESULT CSegment::Unload(CPerformance& performance) {
    ThrowIfAny(kUnload, kLineUnloadGuard, m_pSegment == nullptr, performance.m_pPerformance == nullptr);
    const HRESULT hr = m_pSegment->Unload(performance.m_pPerformance);
    ThrowIfFailed(kUnload, kLineUnload, hr);
    // Only one entry goes: after two downloads and one Unload, one remains for ReleaseSegment. A
    // performance that is not listed leaves the list unchanged.
    const auto entry = std::find(m_downloadedTo.begin(), m_downloadedTo.end(), performance.m_pPerformance);
    if (entry != m_downloadedTo.end()) m_downloadedTo.erase(entry);
    return hr;
}

// Repeats come on top of the first pass, so 2 plays the loop three times. The platform's own
// success code is dropped in favour of S_OK.
HRESULT CSegment::SetRepeats(DWORD repeats) {
    GuardedCall("CSegment::SetRepeats()", 345, m_pSegment == nullptr, [&] { return m_pSegment->SetRepeats(repeats); });
    return S_OK;
}

HRESULT CSegment::ReleaseSegment() {
    // One unload per download: a performance listed twice is unloaded twice.
    if (m_pSegment != nullptr) {
        // Must run while m_pSegment is still held, as the unloads go through it. Results are
        // ignored so that one failure does not stop the rest.
        for (IDirectMusicPerformance8* performance : m_downloadedTo) (void)m_pSegment->Unload(performance);
    }
    m_downloadedTo.clear();
    return detail::ReleaseSlot(m_pSegment) ? S_OK : S_FALSE;
}

// Call it before Download, which looks up the instruments in the connected collection.
HRESULT CSegment::ConnectToDLS(CCollection& collection) {
    ThrowIfAny(kConnectToDls, kLineConnectGuard, m_pSegment == nullptr);
    const HRESULT hr =
        m_pSegment->SetParam(GUID_ConnectToDLSCollection, kEveryTrackGroup, kEveryTrack, 0, collection.m_pCollection);
    ThrowIfFailed(kConnectToDls, kLineConnect, hr);
    return hr;
}

HRESULT CSegment::GetRepeats(DWORD* repeats) {
    return GuardedCall("CSegment::GetRepeats()", 224, m_pSegmentState == nullptr, repeats == nullptr,
                       [&] { return m_pSegmentState->GetRepeats(repeats); });
}

HRESULT CSegment::GetSeek(MUSIC_TIME* seek) {
    return GuardedCall("CSegment::GetSeek()", 235, m_pSegmentState == nullptr, seek == nullptr,
                       [&] { return m_pSegmentState->GetSeek(seek); });
}

// By the COM rule, the caller releases the interface it receives.
HRESULT CSegment::GetSegment(IDirectMusicSegment** segment) {
    return GuardedCall("CSegment::GetSegment()", 245, m_pSegmentState == nullptr, segment == nullptr,
                       [&] { return m_pSegmentState->GetSegment(segment); });
}

// Sets the segment, while GetStartPoint reads the latest play, so a new value does not show there
// until the segment is played again.
HRESULT CSegment::SetStartPoint(MUSIC_TIME start) {
    return GuardedCall("CSegment::SetStartPoint()", 255, m_pSegment == nullptr,
                       [&] { return m_pSegment->SetStartPoint(start); });
}

HRESULT CSegment::GetStartPoint(MUSIC_TIME* start) {
    return GuardedCall("CSegment::GetStartPoint()", 265, m_pSegmentState == nullptr, start == nullptr,
                       [&] { return m_pSegmentState->GetStartPoint(start); });
}

// This is when the play began in the performance's time; GetStartPoint tells where inside the
// segment it began.
HRESULT CSegment::GetStartTime(MUSIC_TIME* start) {
    return GuardedCall("CSegment::GetStartTime()", 275, m_pSegmentState == nullptr, start == nullptr,
                       [&] { return m_pSegmentState->GetStartTime(start); });
}

HRESULT CSegment::SetDefaultResolution(DWORD flags) {
    return GuardedCall("CSegment::SetDefaultResolution()", 285, m_pSegment == nullptr,
                       [&] { return m_pSegment->SetDefaultResolution(flags); });
}

HRESULT CSegment::GetDefaultResolution(DWORD* flags) {
    return GuardedCall("CSegment::GetDefaultResolution()", 295, m_pSegment == nullptr, flags == nullptr,
                       [&] { return m_pSegment->GetDefaultResolution(flags); });
}

// Lengths and loop points are in ticks: one 4/4 measure is 4 * 768 = 3072.
HRESULT CSegment::SetLength(MUSIC_TIME length) {
    return GuardedCall("CSegment::SetLength()", 305, m_pSegment == nullptr,
                       [&] { return m_pSegment->SetLength(length); });
}

HRESULT CSegment::GetLength(MUSIC_TIME* length) {
    return GuardedCall("CSegment::GetLength()", 315, m_pSegment == nullptr, length == nullptr,
                       [&] { return m_pSegment->GetLength(length); });
}

HRESULT CSegment::GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end) {
    return GuardedCall("CSegment::GetLoopPoints()", 325, m_pSegment == nullptr, start == nullptr, end == nullptr,
                       [&] { return m_pSegment->GetLoopPoints(start, end); });
}

HRESULT CSegment::SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) {
    return GuardedCall("CSegment::SetLoopPoints()", 335, m_pSegment == nullptr,
                       [&] { return m_pSegment->SetLoopPoints(start, end); });
}

// The array must hold at least count entries, since only its address is checked.
HRESULT CSegment::SetPChannelsUsed(DWORD count, DWORD* channels) {
    return GuardedCall("CSegment::SetPChannelUsed()", 355, m_pSegment == nullptr, channels == nullptr,
                       [&] { return m_pSegment->SetPChannelsUsed(count, channels); });
}

}  // namespace tonalink
