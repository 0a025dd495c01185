/*
 * Serves the 3D listener interface on top of the mixer, which holds the one DS3DLISTENER that
 * getters read and setters edit. A setter checks its values, then passes Update a function that
 * changes just its own fields; Update checks the apply flag and forwards the function as immediate
 * or deferred. Deferred changes are applied through CommitDeferredSettings. Invalid arguments are
 * refused before the mixer is touched.
 */
#include "audio/tonalink_openal/listener_3d_object.h"

#include "audio/tonalink_openal/ds3d_checks.h"

#include <limits>

namespace tonalink_openal {

using namespace tonalink;

namespace {
// Front and top must span a plane: neither zero nor parallel.
bool IsOrientation(const D3DVECTOR& front, const D3DVECTOR& top) {
    // Rules out NaN, infinities and zero vectors before the cross product is computed.
    if (!IsDirection(front) || !IsDirection(top)) return false;
    // The cross product is zero for parallel vectors. Front (0, 0, 1) and top (0, 1, 0) give (-1,
    // 0, 0), squared length 1, and pass; front (0, 0, 1) and top (0, 0, 2) give 0 and fail.
    const float cx = front.y * top.z - front.z * top.y;
    const float cy = front.z * top.x - front.x * top.z;
    const float cz = front.x * top.y - front.y * top.x;
    // Comparing with the smallest normal float, about 1.2e-38, instead of zero also refuses
    // vectors too short to give a usable plane: two perpendicular ones of length 1e-10 give 1e-40.
    return cx * cx + cy * cy + cz * cz > std::numeric_limits<float>::min();
}
}  // namespace

HRESULT Listener3DObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectSound3DListener});
}

template <class Change>
HRESULT Listener3DObject::Update(DWORD apply, Change change) {
    // Checked here once for all setters, after their own value checks; a wrong flag means the
    // change is dropped.
    if (!IsApplyFlag(apply)) return DSERR_INVALIDPARAM;
    m_mixer->ChangeListener(change, apply == DS3D_DEFERRED);
    return S_OK;
}

// The commit goes to the shared mixer, not to state in this object, so it does not matter which
// listener object deferred the change.
HRESULT Listener3DObject::CommitDeferredSettings() {
    m_mixer->CommitDeferred();
    return S_OK;
}

HRESULT Listener3DObject::GetAllParameters(DS3DLISTENER* parameters) {
    // The null test must come first, since dwSize is read through the pointer.
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    *parameters = m_mixer->Listener();
    return S_OK;
}

HRESULT Listener3DObject::GetDistanceFactor(D3DVALUE* factor) {
    if (factor == nullptr) return DSERR_INVALIDPARAM;
    *factor = m_mixer->Listener().flDistanceFactor;
    return S_OK;
}

HRESULT Listener3DObject::GetDopplerFactor(D3DVALUE* factor) {
    if (factor == nullptr) return DSERR_INVALIDPARAM;
    *factor = m_mixer->Listener().flDopplerFactor;
    return S_OK;
}

HRESULT Listener3DObject::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    if (front == nullptr || top == nullptr) return DSERR_INVALIDPARAM;
    // Front and top are taken from one snapshot, so they form a pair that was set together.
    const DS3DLISTENER l = m_mixer->Listener();
    *front = l.vOrientFront;
    *top = l.vOrientTop;
    return S_OK;
}

HRESULT Listener3DObject::GetPosition(D3DVECTOR* position) {
    if (position == nullptr) return DSERR_INVALIDPARAM;
    *position = m_mixer->Listener().vPosition;
    return S_OK;
}

HRESULT Listener3DObject::GetRolloffFactor(D3DVALUE* factor) {
    if (factor == nullptr) return DSERR_INVALIDPARAM;
    *factor = m_mixer->Listener().flRolloffFactor;
    return S_OK;
}

HRESULT Listener3DObject::GetVelocity(D3DVECTOR* velocity) {
    if (velocity == nullptr) return DSERR_INVALIDPARAM;
    *velocity = m_mixer->Listener().vVelocity;
    return S_OK;
}

HRESULT Listener3DObject::SetAllParameters(const DS3DLISTENER* p, DWORD apply) {
    if (p == nullptr || p->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    // All or nothing: a single bad field refuses the whole structure, and no other field is
    // changed.
    if (!IsFinite(p->vPosition) || !IsFinite(p->vVelocity) || !IsOrientation(p->vOrientFront, p->vOrientTop) ||
        !IsDistance(p->flDistanceFactor) || !IsWorldFactor(p->flRolloffFactor) || !IsWorldFactor(p->flDopplerFactor)) {
        return DSERR_INVALIDPARAM;
    }
    // Captured by value, so the caller may reuse its structure once this returns.
    const DS3DLISTENER copy = *p;
    return Update(apply, [copy](DS3DLISTENER& l) { l = copy; });
}

HRESULT Listener3DObject::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    // A distance factor must be above zero, while the rolloff and Doppler factors may be 0, which
    // turns the effect off.
    if (!IsDistance(factor)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DLISTENER& l) { l.flDistanceFactor = factor; });
}

HRESULT Listener3DObject::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
    if (!IsWorldFactor(factor)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DLISTENER& l) { l.flDopplerFactor = factor; });
}

HRESULT Listener3DObject::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                         D3DVALUE yTop, D3DVALUE zTop, DWORD apply) {
    const D3DVECTOR front{xFront, yFront, zFront};
    const D3DVECTOR top{xTop, yTop, zTop};
    if (!IsOrientation(front, top)) return DSERR_INVALIDPARAM;
    // Both vectors change in one step; setting them separately could leave a front parallel to the
    // old top in between.
    return Update(apply, [=](DS3DLISTENER& l) {
        l.vOrientFront = front;
        l.vOrientTop = top;
    });
}

HRESULT Listener3DObject::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DLISTENER& l) { l.vPosition = {x, y, z}; });
}

HRESULT Listener3DObject::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    if (!IsWorldFactor(factor)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DLISTENER& l) { l.flRolloffFactor = factor; });
}

HRESULT Listener3DObject::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
    return Update(apply, [=](DS3DLISTENER& l) { l.vVelocity = {x, y, z}; });
}

}  // namespace tonalink_openal
