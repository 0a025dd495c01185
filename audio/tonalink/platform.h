#pragma once
// The audio platform tonalink runs on: the creation of engine objects and the executable's
// resources. A backend implements IPlatform (and the interfaces of interfaces.h behind it) and
// installs it with SetPlatform before the first library object is constructed; the library
// reaches it only through the free functions below.
//
// With no platform installed, CoCreateInstance fails with REGDB_E_CLASSNOTREG and no resource
// is found, so a program without an audio system reports that instead of crashing.

#include <cstdint>

#include "audio/tonalink/com_types.h"
#include "audio/tonalink/guids.h"
#include "audio/tonalink/interfaces.h"

namespace tonalink {

struct ModuleHandle;    // an executable module; null is the program's own
struct ResourceHandle;  // a resource found in a module, owned by the platform
using HMODULE = ModuleHandle*;
using HRSRC = ResourceHandle*;
using HGLOBAL = const void*;  // a loaded resource: the address of its bytes

class IPlatform {
public:
    virtual ~IPlatform() = default;

    // The thread's bracket around every engine object; CoInitialize's result may be S_FALSE
    // when the thread was initialised already.
    virtual HRESULT CoInitialize(void* reserved) = 0;
    virtual void CoUninitialize() = 0;
    // Creates an object of the class and returns the interface asked for, with one reference.
    virtual HRESULT CoCreateInstance(REFCLSID objectClass, IUnknown* outer, DWORD context, REFIID iid, void** out) = 0;

    // name and type are text, or integer ids made with MakeIntResource. Null when not found.
    virtual HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) = 0;
    // The resource's bytes, valid for the life of the process; null on failure.
    virtual HGLOBAL LoadResource(HMODULE module, HRSRC resource) = 0;
    // The resource's size in bytes; 0 on failure.
    virtual DWORD SizeofResource(HMODULE module, HRSRC resource) = 0;
    // A hint that the resource will be loaded soon: a platform may begin to decode it now, so
    // that loading it later takes less. Nothing by default.
    virtual void PrepareResource(HMODULE /*module*/, HRSRC /*resource*/) {}
};

// Installs the platform every later call goes to (null uninstalls). The platform is not owned.
void SetPlatform(IPlatform* platform);
[[nodiscard]] IPlatform* GetPlatform();

// Integer resource names: a small id carried in a text pointer, told apart from real text by
// its value (real text never lives in the first 64 KiB of the address space).
[[nodiscard]] inline LPCSTR MakeIntResource(int id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<std::uint16_t>(id)));
}
[[nodiscard]] inline bool IsIntResource(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
[[nodiscard]] inline int IntResourceId(LPCSTR name) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(name) & 0xFFFFu);
}

// The calls the library makes, forwarded to the installed platform.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID objectClass, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
void PrepareResource(HMODULE module, HRSRC resource);

}  // namespace tonalink
