/*
 * Answers COM-style creation calls and Windows-style resource calls with the library's own objects
 * and the program's built-in resources. A thread must enter through CoInitialize before it can
 * create objects. A resource is found once and remembered in a shared, locked list, and the handle
 * from that search is what the other resource calls look up.
 */
#include "audio/tonalink_openal/platform_backend.h"

#include "audio/tonalink_openal/loader_object.h"
#include "audio/tonalink_openal/music_object.h"
#include "audio/tonalink_openal/performance_object.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resources.h"

#include <deque>
#include <mutex>
#include <string>

namespace tonalink_openal {

using namespace tonalink;

namespace {

// How often the thread has entered the engine's bracket.
thread_local int t_initialized = 0;

// One found resource. Entries live for the process, so their address is the handle.
struct FoundResource {
    std::string type;
    int id = 0;
    platform::ResourceBytes bytes;
};
std::mutex g_resourcesLock;
// A deque, because push_back leaves its existing elements where they are; a vector would move them
// when it grows and break the handles already given out.
std::deque<FoundResource> g_resources;

// Compares the handle with the known addresses without following it, so null or a foreign handle
// yields null. The result stays usable after the lock is released, since entries are neither
// changed nor removed.
const FoundResource* Lookup(HRSRC handle) {
    std::lock_guard lock(g_resourcesLock);
    for (const FoundResource& entry : g_resources) {
        if (reinterpret_cast<HRSRC>(const_cast<FoundResource*>(&entry)) == handle) return &entry;
    }
    return nullptr;
}

}  // namespace

// S_FALSE is a success too: a nested call also counts and needs its own CoUninitialize.
HRESULT Platform::CoInitialize(void*) { return ++t_initialized == 1 ? S_OK : S_FALSE; }

void Platform::CoUninitialize() {
    // A surplus call is ignored; a negative count would make the next CoInitialize fall short of
    // 1.
    if (t_initialized > 0) --t_initialized;
}

HRESULT Platform::CoCreateInstance(REFCLSID objectClass, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (t_initialized == 0) return CO_E_NOTINITIALIZED;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    IUnknown* object = nullptr;
    if (objectClass == CLSID_DirectMusic) {
        object = new MusicObject();
    } else if (objectClass == CLSID_DirectMusicLoader) {
        object = new LoaderObject();
    } else if (objectClass == CLSID_DirectMusicPerformance) {
        object = new PerformanceObject();
    } else if (objectClass == CLSID_DirectMusicCollection) {
        return E_NOTIMPL;  // no instrument collections: the synthesizer plays its soundfont
    } else {
        return REGDB_E_CLASSNOTREG;  // segments come from the loader only
    }
    const HRESULT answered = object->QueryInterface(iid, out);
    // Gives up the creation reference. If QueryInterface succeeded, the caller's reference keeps
    // the object; if not, this destroys it.
    object->Release();
    return answered;
}

HRSRC Platform::FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // Only the program's own module, integer names and text types.
    if (module != nullptr || name == nullptr || type == nullptr || !IsIntResource(name) || IsIntResource(type)) {
        return nullptr;
    }
    const int id = IntResourceId(name);
    const std::string typeName(type);
    // Held from the search to the insertion, so two threads asking for the same resource get one
    // entry and the same handle.
    std::lock_guard lock(g_resourcesLock);
    for (FoundResource& entry : g_resources) {
        if (entry.id == id && entry.type == typeName) return reinterpret_cast<HRSRC>(&entry);
    }
    const auto bytes = platform::FindResource(typeName, id);
    if (!bytes) return nullptr;
    g_resources.push_back(FoundResource{typeName, id, *bytes});
    return reinterpret_cast<HRSRC>(&g_resources.back());
}

HGLOBAL Platform::LoadResource(HMODULE module, HRSRC resource) {
    if (module != nullptr) return nullptr;
    const FoundResource* entry = Lookup(resource);
    // The result points at the resource's own bytes, not at a copy.
    return entry == nullptr ? nullptr : entry->bytes.data();
}

DWORD Platform::SizeofResource(HMODULE module, HRSRC resource) {
    if (module != nullptr) return 0;
    const FoundResource* entry = Lookup(resource);
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->bytes.size());
}

void Platform::PrepareResource(HMODULE module, HRSRC resource) {
    if (module != nullptr) return;
    const FoundResource* entry = Lookup(resource);
    // Other resources and unknown handles are passed over silently, as there is no result to
    // report.
    if (entry != nullptr && LooksLikeWave(entry->bytes)) DecodeWaveAhead(entry->bytes);
}

}  // namespace tonalink_openal
