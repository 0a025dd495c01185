/*
 * Serves the 3D buffer interface of an audio path without keeping parameters itself: getters read
 * the path's DS3DBUFFER from the mixer by the path's id, and setters hand the mixer a small
 * function that edits it. Setters check their values first, then go through Update, which checks
 * the apply flag and tells the mixer whether the change is immediate or deferred. Bad arguments
 * give DSERR_INVALIDPARAM before the mixer is asked for anything.
 */
#include "audio/tonalink_openal/buffer_3d_object.h"

#include "audio/tonalink_openal/audio_path_object.h"
#include "audio/tonalink_openal/ds3d_checks.h"

namespace tonalink_openal {

using namespace tonalink;

// The reference taken here keeps the path, and through it the mixer, alive as long as this buffer
// exists; path must not be null.
Buffer3DObject::Buffer3DObject(AudioPathObject* path) : m_path(path) { m_path->AddRef(); }

// Balances the constructor's AddRef; without it the path's count could never reach zero.
Buffer3DObject::~Buffer3DObject() { m_path->Release(); }

HRESULT Buffer3DObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectSound3DBuffer});
}

// Common end of the setters, which are its only callers, so the template can be defined here. S_OK
// means the change was handed over to the mixer, not that a deferred one has taken effect.
template <class Change>
HRESULT Buffer3DObject::Update(DWORD apply, Change change) {
    if (!IsApplyFlag(apply)) return DSERR_INVALIDPARAM;
    m_path->MixerOf()->Change3DBuffer(m_path->Id(), change, apply == DS3D_DEFERRED);
    return S_OK;
}

HRESULT Buffer3DObject::GetAllParameters(DS3DBUFFER* parameters) {
    if (parameters == nullptr) return DSERR_INVALIDPARAM;
    // The caller must fill in dwSize beforehand, to show that its structure has the layout about
    // to be written.
    if (parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    *parameters = m_path->MixerOf()->Buffer3D(m_path->Id());
    return S_OK;
}

HRESULT Buffer3DObject::GetConeAngles(DWORD* inside, DWORD* outside) {
    if (inside == nullptr || outside == nullptr) return DSERR_INVALIDPARAM;
    // One snapshot supplies both angles, so they belong to the same state.
    const DS3DBUFFER b = m_path->MixerOf()->Buffer3D(m_path->Id());
    *inside = b.dwInsideConeAngle;
    *outside = b.dwOutsideConeAngle;
    return S_OK;
}

HRESULT Buffer3DObject::GetConeOrientation(D3DVECTOR* orientation) {
    if (orientation == nullptr) return DSERR_INVALIDPARAM;
    *orientation = m_path->MixerOf()->Buffer3D(m_path->Id()).vConeOrientation;
    return S_OK;
}

HRESULT Buffer3DObject::GetConeOutsideVolume(LONG* volume) {
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    *volume = m_path->MixerOf()->Buffer3D(m_path->Id()).lConeOutsideVolume;
    return S_OK;
}

HRESULT Buffer3DObject::GetMaxDistance(D3DVALUE* distance) {
    if (distance == nullptr) return DSERR_INVALIDPARAM;
    *distance = m_path->MixerOf()->Buffer3D(m_path->Id()).flMaxDistance;
    return S_OK;
}

HRESULT Buffer3DObject::GetMinDistance(D3DVALUE* distance) {
    if (distance == nullptr) return DSERR_INVALIDPARAM;
    *distance = m_path->MixerOf()->Buffer3D(m_path->Id()).flMinDistance;
    return S_OK;
}

HRESULT Buffer3DObject::GetMode(DWORD* mode) {
    if (mode == nullptr) return DSERR_INVALIDPARAM;
    *mode = m_path->MixerOf()->Buffer3D(m_path->Id()).dwMode;
    return S_OK;
}

HRESULT Buffer3DObject::GetPosition(D3DVECTOR* position) {
    if (position == nullptr) return DSERR_INVALIDPARAM;
    *position = m_path->MixerOf()->Buffer3D(m_path->Id()).vPosition;
    return S_OK;
}

HRESULT Buffer3DObject::GetVelocity(D3DVECTOR* velocity) {
    if (velocity == nullptr) return DSERR_INVALIDPARAM;
    *velocity = m_path->MixerOf()->Buffer3D(m_path->Id()).vVelocity;
    return S_OK;
}

HRESULT Buffer3DObject::SetAllParameters(const DS3DBUFFER* p, DWORD apply) {
    if (p == nullptr || p->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    // Every field is checked before the change is built, so one bad value, such as an inside angle
    // of 361, leaves the whole buffer as it was.
    if (!IsFinite(p->vPosition) || !IsFinite(p->vVelocity) || !IsDirection(p->vConeOrientation) ||
        !IsConeAngle(p->dwInsideConeAngle) || !IsConeAngle(p->dwOutsideConeAngle) ||
        !IsConeVolume(p->lConeOutsideVolume) || !IsDistance(p->flMinDistance) || !IsDistance(p->flMaxDistance) ||
        !IsMode(p->dwMode)) {
        return DSERR_INVALIDPARAM;
    }
    // The lambda captures a copy, not p, so it does not depend on the caller's structure after
    // this call returns.
    const DS3DBUFFER copy = *p;
    return Update(apply, [copy](DS3DBUFFER& b) { b = copy; });
}

HRESULT Buffer3DObject::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    if (!IsConeAngle(inside) || !IsConeAngle(outside)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) {
        b.dwInsideConeAngle = inside;
        b.dwOutsideConeAngle = outside;
    });
}

HRESULT Buffer3DObject::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    // A zero vector is refused; other finite lengths pass as given, so (0, 0, 2) is not normalised
    // here.
    if (!IsDirection(D3DVECTOR{x, y, z})) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.vConeOrientation = {x, y, z}; });
}

HRESULT Buffer3DObject::SetConeOutsideVolume(LONG volume, DWORD apply) {
    // In hundredths of a decibel: -600 (-6 dB) passes, while 1 and -10001 are refused.
    if (!IsConeVolume(volume)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.lConeOutsideVolume = volume; });
}

HRESULT Buffer3DObject::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    if (!IsDistance(distance)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.flMaxDistance = distance; });
}

HRESULT Buffer3DObject::SetMinDistance(D3DVALUE distance, DWORD apply) {
    if (!IsDistance(distance)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.flMinDistance = distance; });
}

HRESULT Buffer3DObject::SetMode(DWORD mode, DWORD apply) {
    if (!IsMode(mode)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.dwMode = mode; });
}

HRESULT Buffer3DObject::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    // Unlike a cone orientation, a position may be all zeros; only NaN and infinities are refused.
    if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.vPosition = {x, y, z}; });
}

HRESULT Buffer3DObject::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DBUFFER& b) { b.vVelocity = {x, y, z}; });
}

}  // namespace tonalink_openal
