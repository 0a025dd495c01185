#pragma once
// C3DListener: the listener of the output an audio path plays into. Units as for C3DBuffer.

#include "audio/tonalink/platform.h"

namespace tonalink {

class C3DListener {
public:
    C3DListener() = default;
    ~C3DListener();  // ReleaseListener()
    C3DListener(const C3DListener&) = delete;
    C3DListener& operator=(const C3DListener&) = delete;

    HRESULT SetListenerPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply);
    // The direction the listener faces and its up direction.
    HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                           D3DVALUE zTop, DWORD apply);
    HRESULT ReleaseListener();  // S_FALSE when empty

    HRESULT CommitDeferredSettings();
    HRESULT GetAllListenerParameters(DS3DLISTENER* parameters);
    HRESULT SetAllListenerParameters(const DS3DLISTENER* parameters, DWORD apply);
    HRESULT GetDistanceFactor(D3DVALUE* factor);
    HRESULT GetDopplerFactor(D3DVALUE* factor);
    HRESULT GetRolloffFactor(D3DVALUE* factor);
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply);
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply);
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply);
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top);
    HRESULT GetListenerPosition(D3DVECTOR* position);
    HRESULT GetVelocity(D3DVECTOR* velocity);
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply);

    IDirectSound3DListener* m_pListener = nullptr;
};

}  // namespace tonalink
