/*
 * Forwards position, distance, cone, velocity and mode settings to one DirectSound 3D buffer. Each
 * call names itself, states what makes it invalid and passes the engine call as a lambda to
 * GuardedCall. CAudioPath::Get3DBuffer fills the holder, which must happen before any setting is
 * read or written; the destructor releases it. The getters, SetPosition and SetMinDistance return
 * a fixed S_OK, while the other setters pass on GuardedCall's result.
 */
#include "audio/tonalink/buffer_3d.h"

#include "audio/tonalink/guarded_call.h"

namespace tonalink {
namespace {
using detail::GuardedCall;
}  // namespace

C3DBuffer::~C3DBuffer() { Release3DBuffer(); }

HRESULT C3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    // The lambda delays the use of m_p3DBuffer. Written as a plain argument, the engine call would
    // dereference a null pointer before GuardedCall could look at the condition.
    GuardedCall("C3DBuffer::SetPosition()", 221, m_p3DBuffer == nullptr,
                [&] { return m_p3DBuffer->SetPosition(x, y, z, apply); });
    return S_OK;
}

HRESULT C3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply) {
    // With the default rolloff, each doubling beyond this distance costs about 6 dB: a minimum of
    // 10 gives -6 dB at 20 and -12 dB at 40.
    GuardedCall("C3DBuffer::SetMinDistance()", 201, m_p3DBuffer == nullptr,
                [&] { return m_p3DBuffer->SetMinDistance(distance, apply); });
    return S_OK;
}

HRESULT C3DBuffer::Release3DBuffer() { return detail::ReleaseSlot(m_p3DBuffer) ? S_OK : S_FALSE; }

HRESULT C3DBuffer::GetMode(DWORD* mode) {
    GuardedCall("C3DBuffer::GetMode()", 131, m_p3DBuffer == nullptr, mode == nullptr,
                [&] { return m_p3DBuffer->GetMode(mode); });
    return S_OK;
}

HRESULT C3DBuffer::SetMode(DWORD mode, DWORD apply) {
    // With DS3DMODE_DISABLE the position no longer affects the sound; CSoundscape uses this for
    // its ambient slots.
    return GuardedCall("C3DBuffer::SetMode()", 141, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetMode(mode, apply); });
}

HRESULT C3DBuffer::GetAllParameters(DS3DBUFFER* parameters) {
    // The caller must set the structure's dwSize before the call, for reading as well as for
    // writing.
    GuardedCall("C3DBuffer::GetAllParameters()", 151, m_p3DBuffer == nullptr, parameters == nullptr,
                [&] { return m_p3DBuffer->GetAllParameters(parameters); });
    return S_OK;
}

HRESULT C3DBuffer::SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) {
    return GuardedCall("C3DBuffer::SetAllParameters()", 161, m_p3DBuffer == nullptr, parameters == nullptr,
                       [&] { return m_p3DBuffer->SetAllParameters(parameters, apply); });
}

HRESULT C3DBuffer::GetMaxDistance(D3DVALUE* distance) {
    GuardedCall("C3DBuffer::GetMaxDistance()", 171, m_p3DBuffer == nullptr, distance == nullptr,
                [&] { return m_p3DBuffer->GetMaxDistance(distance); });
    return S_OK;
}

HRESULT C3DBuffer::GetMinDistance(D3DVALUE* distance) {
    GuardedCall("C3DBuffer::GetMinDistance()", 181, m_p3DBuffer == nullptr, distance == nullptr,
                [&] { return m_p3DBuffer->GetMinDistance(distance); });
    return S_OK;
}

HRESULT C3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    // Beyond this distance the sound stops fading but does not normally fall silent: with a
    // minimum of 10 and a maximum of 40 it stays near -12 dB from 40 on.
    return GuardedCall("C3DBuffer::SetMaxDistance()", 191, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetMaxDistance(distance, apply); });
}

HRESULT C3DBuffer::GetPosition(D3DVECTOR* position) {
    GuardedCall("C3DBuffer::GetPosition()", 211, m_p3DBuffer == nullptr, position == nullptr,
                [&] { return m_p3DBuffer->GetPosition(position); });
    return S_OK;
}

HRESULT C3DBuffer::GetConeAngles(DWORD* inside, DWORD* outside) {
    // Both results are required; a caller interested in one angle must still pass room for the
    // other.
    GuardedCall("C3DBuffer::GetConeAngles()", 231, m_p3DBuffer == nullptr, inside == nullptr, outside == nullptr,
                [&] { return m_p3DBuffer->GetConeAngles(inside, outside); });
    return S_OK;
}

HRESULT C3DBuffer::GetConeOrientation(D3DVECTOR* orientation) {
    GuardedCall("C3DBuffer::GetConeOrientation()", 241, m_p3DBuffer == nullptr, orientation == nullptr,
                [&] { return m_p3DBuffer->GetConeOrientation(orientation); });
    return S_OK;
}

HRESULT C3DBuffer::GetConeOutsideVolume(LONG* volume) {
    GuardedCall("C3DBuffer::GetConeOutsideVolume()", 251, m_p3DBuffer == nullptr, volume == nullptr,
                [&] { return m_p3DBuffer->GetConeOutsideVolume(volume); });
    return S_OK;
}

HRESULT C3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    // The angles span the whole cone. With 60 inside and 120 outside, a listener 20 degrees off
    // the axis hears full volume, one at 45 a value in between, and one at 70 the outside volume.
    return GuardedCall("C3DBuffer::SetConeAngles()", 261, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetConeAngles(inside, outside, apply); });
}

HRESULT C3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    // The direction has an audible effect only once the cone angles are narrower than the full
    // circle.
    return GuardedCall("C3DBuffer::SetConeOrientation()", 271, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetConeOrientation(x, y, z, apply); });
}

HRESULT C3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
    return GuardedCall("C3DBuffer::SetConeOutsideVolume()", 281, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetConeOutsideVolume(volume, apply); });
}

HRESULT C3DBuffer::GetVelocity(D3DVECTOR* velocity) {
    GuardedCall("C3DBuffer::GetVelocity()", 291, m_p3DBuffer == nullptr, velocity == nullptr,
                [&] { return m_p3DBuffer->GetVelocity(velocity); });
    return S_OK;
}

HRESULT C3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    // Velocity feeds the Doppler effect and does not move the source; a moving sound still needs
    // SetPosition.
    return GuardedCall("C3DBuffer::SetVelocity()", 301, m_p3DBuffer == nullptr,
                       [&] { return m_p3DBuffer->SetVelocity(x, y, z, apply); });
}

}  // namespace tonalink
