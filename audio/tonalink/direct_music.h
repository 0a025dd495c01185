#pragma once
// CDirectMusic: the music engine's root object and the COM bracket of the thread. Constructed
// first and destroyed last of all library objects.

#include "audio/tonalink/platform.h"

namespace tonalink {

class CDirectMusic {
public:
    CDirectMusic();   // CoInitialize(NULL), result ignored
    ~CDirectMusic();  // releases the engine object, then CoUninitialize
    CDirectMusic(const CDirectMusic&) = delete;
    CDirectMusic& operator=(const CDirectMusic&) = delete;

    // Creates the engine object; directSound null lets the engine make its own output, with
    // window as its cooperative window. Returns S_OK; failures throw.
    HRESULT Initialize(HWND window, IDirectSound* directSound);

    IDirectMusic8* m_pMusic = nullptr;
};

}  // namespace tonalink
