#pragma once
// C3DBuffer: the 3D buffer of an audio path, one positioned sound source. Positions and
// distances in scene units, angles in degrees, volumes in hundredths of a decibel; apply is
// DS3D_IMMEDIATE or DS3D_DEFERRED.

#include "audio/tonalink/platform.h"

namespace tonalink {

class C3DBuffer {
public:
    C3DBuffer() = default;
    ~C3DBuffer();  // Release3DBuffer()
    C3DBuffer(const C3DBuffer&) = delete;
    C3DBuffer& operator=(const C3DBuffer&) = delete;

    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply);
    // Within this distance the sound keeps its full volume; beyond it, it fades.
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply);
    HRESULT Release3DBuffer();  // S_FALSE when empty

    HRESULT GetMode(DWORD* mode);
    HRESULT SetMode(DWORD mode, DWORD apply);
    HRESULT GetAllParameters(DS3DBUFFER* parameters);
    HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply);
    HRESULT GetMaxDistance(D3DVALUE* distance);
    HRESULT GetMinDistance(D3DVALUE* distance);
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply);
    HRESULT GetPosition(D3DVECTOR* position);
    HRESULT GetConeAngles(DWORD* inside, DWORD* outside);
    HRESULT GetConeOrientation(D3DVECTOR* orientation);
    HRESULT GetConeOutsideVolume(LONG* volume);
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply);
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply);
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply);
    HRESULT GetVelocity(D3DVECTOR* velocity);
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply);

    IDirectSound3DBuffer* m_p3DBuffer = nullptr;
};

}  // namespace tonalink
