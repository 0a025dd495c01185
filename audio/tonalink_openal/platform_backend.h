#pragma once
// The backend's platform object: creates the engine objects and finds the executable's
// resources for the library.

#include "audio/tonalink/platform.h"

namespace tonalink_openal {

class Platform final : public tonalink::IPlatform {
public:
    tonalink::HRESULT CoInitialize(void* reserved) override;
    void CoUninitialize() override;
    tonalink::HRESULT CoCreateInstance(tonalink::REFCLSID objectClass, tonalink::IUnknown* outer, DWORD context,
                                       tonalink::REFIID iid, void** out) override;
    tonalink::HRSRC FindResourceA(tonalink::HMODULE module, tonalink::LPCSTR name, tonalink::LPCSTR type) override;
    tonalink::HGLOBAL LoadResource(tonalink::HMODULE module, tonalink::HRSRC resource) override;
    DWORD SizeofResource(tonalink::HMODULE module, tonalink::HRSRC resource) override;
    // A wave begins to decode on a thread of its own; the loader takes what it decoded.
    void PrepareResource(tonalink::HMODULE module, tonalink::HRSRC resource) override;
};

}  // namespace tonalink_openal
