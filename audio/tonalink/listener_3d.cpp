/*
 * Forwards listener settings and queries to the platform's 3D listener held in m_pListener. None
 * of the methods fills that slot, so it has to be set from outside before anything but
 * ReleaseListener is called. Each forwarded call goes through GuardedCall: an empty slot or a null
 * pointer argument throws DM_FAILED before the platform is touched, and a failed platform call
 * throws its own code with the reported line one higher.
 */
#include "audio/tonalink/listener_3d.h"

#include "audio/tonalink/guarded_call.h"

namespace tonalink {
namespace {
using detail::GuardedCall;
}  // namespace

// Drops the reference still held; the S_FALSE of an already emptied slot does not matter here.
C3DListener::~C3DListener() { ReleaseListener(); }

HRESULT C3DListener::SetListenerPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    GuardedCall("C3DListener::SetListenerPosition()", 262, m_pListener == nullptr,
                [&] { return m_pListener->SetPosition(x, y, z, apply); });
    return S_OK;
}

HRESULT C3DListener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                    D3DVALUE zTop, DWORD apply) {
    GuardedCall("C3DListener::SetOrientation()", 252, m_pListener == nullptr,
                [&] { return m_pListener->SetOrientation(xFront, yFront, zFront, xTop, yTop, zTop, apply); });
    return S_OK;
}

// The slot is nulled along with the release, so a second call returns S_FALSE and later setters
// throw DM_FAILED instead of using a dead pointer.
HRESULT C3DListener::ReleaseListener() { return detail::ReleaseSlot(m_pListener) ? S_OK : S_FALSE; }

// Puts into effect the settings made earlier with DS3D_DEFERRED, and hands back the platform's own
// success code.
HRESULT C3DListener::CommitDeferredSettings() {
    return GuardedCall("C3DListener::CommitDeferredSettings()", 131, m_pListener == nullptr,
                       [&] { return m_pListener->CommitDeferredSettings(); });
}

// The structure reaches the platform as the caller left it; nothing in it is prepared here.
HRESULT C3DListener::GetAllListenerParameters(DS3DLISTENER* parameters) {
    GuardedCall("C3DListener::GetAllListenerParameters()", 141, m_pListener == nullptr, parameters == nullptr,
                [&] { return m_pListener->GetAllParameters(parameters); });
    return S_OK;
}

HRESULT C3DListener::SetAllListenerParameters(const DS3DLISTENER* parameters, DWORD apply) {
    return GuardedCall("C3DListener::SetAllListenerParameters()", 151, m_pListener == nullptr, parameters == nullptr,
                       [&] { return m_pListener->SetAllParameters(parameters, apply); });
}

HRESULT C3DListener::GetDistanceFactor(D3DVALUE* factor) {
    GuardedCall("C3DListener::GetDistanceFactor()", 161, m_pListener == nullptr, factor == nullptr,
                [&] { return m_pListener->GetDistanceFactor(factor); });
    return S_OK;
}

HRESULT C3DListener::GetDopplerFactor(D3DVALUE* factor) {
    GuardedCall("C3DListener::GetDopplerFactor()", 171, m_pListener == nullptr, factor == nullptr,
                [&] { return m_pListener->GetDopplerFactor(factor); });
    return S_OK;
}

HRESULT C3DListener::GetRolloffFactor(D3DVALUE* factor) {
    GuardedCall("C3DListener::GetRolloffFactor()", 181, m_pListener == nullptr, factor == nullptr,
                [&] { return m_pListener->GetRolloffFactor(factor); });
    return S_OK;
}

// Unlike SetListenerPosition, this returns the platform's result, so a success code other than
// S_OK reaches the caller.
HRESULT C3DListener::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    return GuardedCall("C3DListener::SetDistanceFactor()", 191, m_pListener == nullptr,
                       [&] { return m_pListener->SetDistanceFactor(factor, apply); });
}

HRESULT C3DListener::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
    // The text has one colon; it is the text users have always been shown.
    return GuardedCall("C3DListener:SetDopplerFactor()", 201, m_pListener == nullptr,
                       [&] { return m_pListener->SetDopplerFactor(factor, apply); });
}

HRESULT C3DListener::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    return GuardedCall("C3DListener::SetRolloffFactor()", 211, m_pListener == nullptr,
                       [&] { return m_pListener->SetRolloffFactor(factor, apply); });
}

HRESULT C3DListener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    GuardedCall("C3DListener::GetOrientation()", 221, m_pListener == nullptr, front == nullptr, top == nullptr,
                [&] { return m_pListener->GetOrientation(front, top); });
    return S_OK;
}

HRESULT C3DListener::GetListenerPosition(D3DVECTOR* position) {
    GuardedCall("C3DListener::GetListenerPosition()", 231, m_pListener == nullptr, position == nullptr,
                [&] { return m_pListener->GetPosition(position); });
    return S_OK;
}

HRESULT C3DListener::GetVelocity(D3DVECTOR* velocity) {
    GuardedCall("C3DListener::GetVelocity()", 241, m_pListener == nullptr, velocity == nullptr,
                [&] { return m_pListener->GetVelocity(velocity); });
    return S_OK;
}

HRESULT C3DListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return GuardedCall("C3DListener::SetVelocity()", 272, m_pListener == nullptr,
                       [&] { return m_pListener->SetVelocity(x, y, z, apply); });
}

}  // namespace tonalink
