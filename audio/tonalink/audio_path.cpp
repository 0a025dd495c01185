/*
 * Holds one engine audio path and gives access to its volume, activation and inner objects. The
 * holder starts empty and is filled by CAPathPerformance; until then the methods throw, apart from
 * the release. Engine failures are thrown as well.
 */
#include "audio/tonalink/audio_path.h"

#include "audio/tonalink/buffer_3d.h"
#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"
#include "audio/tonalink/listener_3d.h"

namespace tonalink {
namespace {

// Labels for the two checks in each method: the Guard number for preconditions, the other for the
// engine call.
constexpr const char* kSetVolume = "CAudioPath::SetVolume()";
constexpr int kLineVolumeGuard = 151;
constexpr int kLineVolume = 154;

constexpr const char* kGet3DBuffer = "CAudioPath::Get3DBuffer()";
constexpr int kLineBufferGuard = 167;
constexpr int kLineBuffer = 171;

constexpr const char* kGet3DListener = "CAudioPath::Get3DListener()";
constexpr int kLineListenerGuard = 184;
constexpr int kLineListener = 188;

constexpr const char* kActivate = "CAudioPath::Activate()";
constexpr int kLineActivateGuard = 135;
constexpr int kLineActivate = 138;

constexpr const char* kGetObjectInPath = "CAudioPath::GetObjectInPath()";
constexpr int kLineObjectGuard = 203;
constexpr int kLineObject = 207;

}  // namespace

CAudioPath::~CAudioPath() { ReleaseAudioPath(); }

// The volume is in hundredths of a decibel and the duration in milliseconds: -600 over 1000 fades
// to 6 dB down within a second.
HRESULT CAudioPath::SetVolume(long volume, DWORD duration) {
    ThrowIfAny(kSetVolume, kLineVolumeGuard, m_pPath == nullptr);
    const HRESULT hr = m_pPath->SetVolume(volume, duration);
    ThrowIfFailed(kSetVolume, kLineVolume, hr);
    return hr;
}

HRESULT CAudioPath::Get3DBuffer(C3DBuffer& buffer) {
    // A held buffer is refused rather than overwritten and lost.
    ThrowIfAny(kGet3DBuffer, kLineBufferGuard, m_pPath == nullptr, buffer.m_p3DBuffer != nullptr);
    // Takes the first buffer found on any channel of the path. A path without a 3D buffer fails
    // here and the failure is thrown.
    const HRESULT hr = m_pPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                                IID_IDirectSound3DBuffer, detail::OutSlot(buffer.m_p3DBuffer));
    ThrowIfFailed(kGet3DBuffer, kLineBuffer, hr);
    return hr;
}

HRESULT CAudioPath::Get3DListener(C3DListener& listener) {
    ThrowIfAny(kGet3DListener, kLineListenerGuard, m_pPath == nullptr, listener.m_pListener != nullptr);
    // The listener belongs to the primary buffer, not to this path, so moving it through one path
    // moves it for the others mixed into that buffer.
    const HRESULT hr = m_pPath->GetObjectInPath(0, DMUS_PATH_PRIMARY_BUFFER, 0, GUID_NULL, 0,
                                                IID_IDirectSound3DListener, detail::OutSlot(listener.m_pListener));
    ThrowIfFailed(kGet3DListener, kLineListener, hr);
    return hr;
}

// Has no guard, because the destructor calls it and an empty holder is no error; S_OK and S_FALSE
// both count as success.
HRESULT CAudioPath::ReleaseAudioPath() { return detail::ReleaseSlot(m_pPath) ? S_OK : S_FALSE; }

// A path created with activate false stays silent until this is called with TRUE.
HRESULT CAudioPath::Activate(BOOL activate) {
    ThrowIfAny(kActivate, kLineActivateGuard, m_pPath == nullptr);
    const HRESULT hr = m_pPath->Activate(activate);
    ThrowIfFailed(kActivate, kLineActivate, hr);
    return hr;
}

// The raw form for other interfaces: the reference put in *out belongs to the caller, who must
// release it, whereas the two methods above leave it to a holder object.
HRESULT CAudioPath::GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                                    void** out) {
    ThrowIfAny(kGetObjectInPath, kLineObjectGuard, m_pPath == nullptr, out == nullptr);
    const HRESULT hr = m_pPath->GetObjectInPath(pchannel, stage, buffer, object, index, iid, out);
    ThrowIfFailed(kGetObjectInPath, kLineObject, hr);
    return hr;
}

}  // namespace tonalink
