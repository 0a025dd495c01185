/*
 * Declares a listener object that holds no 3D state of its own, only a share in the mixer that
 * does. Its setters meet in the private Update template, and its getters read the mixer directly.
 * Objects built on the same mixer therefore see and change the same listener.
 */
#pragma once
// The listener of the output, shared by every path that plays into it: at the origin, facing
// +z with its top at +y, every factor 1.

#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/ref_counted.h"

#include <memory>

namespace tonalink_openal {

// Reference counted and final; callers end its life through Release, not delete.
class Listener3DObject final : public RefCounted<tonalink::IDirectSound3DListener> {
public:
    // Takes a share of the mixer, which must not be null: the methods use it without a check.
    explicit Listener3DObject(std::shared_ptr<Mixer> mixer) : m_mixer(std::move(mixer)) {}

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    // Applies what was set earlier with DS3D_DEFERRED; settings made with DS3D_IMMEDIATE do not
    // need it.
    tonalink::HRESULT CommitDeferredSettings() override;
    tonalink::HRESULT GetAllParameters(tonalink::DS3DLISTENER* parameters) override;
    tonalink::HRESULT GetDistanceFactor(tonalink::D3DVALUE* factor) override;
    tonalink::HRESULT GetDopplerFactor(tonalink::D3DVALUE* factor) override;
    tonalink::HRESULT GetOrientation(tonalink::D3DVECTOR* front, tonalink::D3DVECTOR* top) override;
    tonalink::HRESULT GetPosition(tonalink::D3DVECTOR* position) override;
    tonalink::HRESULT GetRolloffFactor(tonalink::D3DVALUE* factor) override;
    tonalink::HRESULT GetVelocity(tonalink::D3DVECTOR* velocity) override;
    tonalink::HRESULT SetAllParameters(const tonalink::DS3DLISTENER* parameters, DWORD apply) override;
    tonalink::HRESULT SetDistanceFactor(tonalink::D3DVALUE factor, DWORD apply) override;
    tonalink::HRESULT SetDopplerFactor(tonalink::D3DVALUE factor, DWORD apply) override;
    tonalink::HRESULT SetOrientation(tonalink::D3DVALUE xFront, tonalink::D3DVALUE yFront, tonalink::D3DVALUE zFront,
                                     tonalink::D3DVALUE xTop, tonalink::D3DVALUE yTop, tonalink::D3DVALUE zTop,
                                     DWORD apply) override;
    tonalink::HRESULT SetPosition(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z,
                                  DWORD apply) override;
    tonalink::HRESULT SetRolloffFactor(tonalink::D3DVALUE factor, DWORD apply) override;
    tonalink::HRESULT SetVelocity(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z,
                                  DWORD apply) override;

private:
    // Change is a callable taking DS3DLISTENER&. The body lives in the source file, so only code
    // there can use it.
    template <class Change>
    tonalink::HRESULT Update(DWORD apply, Change change);

    // Shared ownership keeps the mixer alive while a caller still holds the listener.
    std::shared_ptr<Mixer> m_mixer;
};

}  // namespace tonalink_openal
