/*
 * Forwards the library's system calls to whichever IPlatform was installed last. With none
 * installed, each call gives a fixed harmless answer, so callers need no check of their own.
 */
#include "audio/tonalink/platform.h"

namespace tonalink {
namespace {
IPlatform* g_platform = nullptr;
}  // namespace

void SetPlatform(IPlatform* platform) { g_platform = platform; }
IPlatform* GetPlatform() { return g_platform; }

// S_FALSE counts as success, so a missing platform does not show here but at the first
// CoCreateInstance.
HRESULT CoInitialize(void* reserved) { return g_platform != nullptr ? g_platform->CoInitialize(reserved) : S_FALSE; }

void CoUninitialize() {
    if (g_platform != nullptr) g_platform->CoUninitialize();
}

HRESULT CoCreateInstance(REFCLSID objectClass, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (g_platform != nullptr) return g_platform->CoCreateInstance(objectClass, outer, context, iid, out);
    // No audio system: nothing is registered.
    if (out != nullptr) *out = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return g_platform != nullptr ? g_platform->FindResourceA(module, name, type) : nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    return g_platform != nullptr ? g_platform->LoadResource(module, resource) : nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    return g_platform != nullptr ? g_platform->SizeofResource(module, resource) : 0;
}

void PrepareResource(HMODULE module, HRSRC resource) {
    // The null result of a failed find is dropped here, whereas LoadResource and SizeofResource
    // pass it on.
    if (g_platform != nullptr && resource != nullptr) g_platform->PrepareResource(module, resource);
}

}  // namespace tonalink
