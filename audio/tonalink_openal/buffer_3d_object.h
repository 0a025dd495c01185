#pragma once
// The 3D buffer of a 3D audio path, with the defaults and rules of a 3D sound buffer:
// at the origin, minimum distance 1, maximum distance 1e9, normal processing; full volume
// within the minimum distance, minimum / distance beyond it.

#include "audio/tonalink_openal/ref_counted.h"

namespace tonalink_openal {

class AudioPathObject;

class Buffer3DObject final : public RefCounted<tonalink::IDirectSound3DBuffer> {
public:
    // Holds a reference to the path, whose buffer this is.
    explicit Buffer3DObject(AudioPathObject* path);

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    tonalink::HRESULT GetAllParameters(tonalink::DS3DBUFFER* parameters) override;
    tonalink::HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override;
    tonalink::HRESULT GetConeOrientation(tonalink::D3DVECTOR* orientation) override;
    tonalink::HRESULT GetConeOutsideVolume(LONG* volume) override;
    tonalink::HRESULT GetMaxDistance(tonalink::D3DVALUE* distance) override;
    tonalink::HRESULT GetMinDistance(tonalink::D3DVALUE* distance) override;
    tonalink::HRESULT GetMode(DWORD* mode) override;
    tonalink::HRESULT GetPosition(tonalink::D3DVECTOR* position) override;
    tonalink::HRESULT GetVelocity(tonalink::D3DVECTOR* velocity) override;
    tonalink::HRESULT SetAllParameters(const tonalink::DS3DBUFFER* parameters, DWORD apply) override;
    tonalink::HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    tonalink::HRESULT SetConeOrientation(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z,
                                         DWORD apply) override;
    tonalink::HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    tonalink::HRESULT SetMaxDistance(tonalink::D3DVALUE distance, DWORD apply) override;
    tonalink::HRESULT SetMinDistance(tonalink::D3DVALUE distance, DWORD apply) override;
    tonalink::HRESULT SetMode(DWORD mode, DWORD apply) override;
    tonalink::HRESULT SetPosition(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z,
                                  DWORD apply) override;
    tonalink::HRESULT SetVelocity(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z,
                                  DWORD apply) override;

private:
    ~Buffer3DObject() override;
    template <class Change>
    tonalink::HRESULT Update(DWORD apply, Change change);

    AudioPathObject* m_path;
};

}  // namespace tonalink_openal
