/*
 * Stands in for the audio platform in tests by turning calls into lines of text, letting scripted
 * rules decide how they end, and keeping what it made for later checks. A platform call builds its
 * line with the naming helpers, passes it to Record and acts on the Outcome that comes back. Fail
 * and ReturnNoObject add the rules that Record reads, so they must run before the call they are
 * meant for. Resources and objects stay until the platform is destroyed, so their addresses can
 * serve as handles and lookup keys.
 */
#include "audio/tonalink_fake/fake_platform.h"

#include <fnmatch.h>

#include <cstdio>
#include <iterator>

#include "audio/tonalink_fake/fake_objects.h"

namespace tonalink_fake {
namespace {

using namespace tonalink;

struct NamedGuid {
    const GUID* guid;
    const char* name;
};
#define TONALINK_FAKE_GUID(g) \
    { &tonalink::g, #g }
const NamedGuid kGuidNames[] = {
    TONALINK_FAKE_GUID(CLSID_DirectMusic),
    TONALINK_FAKE_GUID(CLSID_DirectMusicLoader),
    TONALINK_FAKE_GUID(CLSID_DirectMusicPerformance),
    TONALINK_FAKE_GUID(CLSID_DirectMusicSegment),
    TONALINK_FAKE_GUID(CLSID_DirectMusicCollection),
    TONALINK_FAKE_GUID(IID_IUnknown),
    TONALINK_FAKE_GUID(IID_IDirectMusic8),
    TONALINK_FAKE_GUID(IID_IDirectMusicLoader8),
    TONALINK_FAKE_GUID(IID_IDirectMusicPerformance8),
    TONALINK_FAKE_GUID(IID_IDirectMusicSegment),
    TONALINK_FAKE_GUID(IID_IDirectMusicSegment8),
    TONALINK_FAKE_GUID(IID_IDirectMusicSegmentState),
    TONALINK_FAKE_GUID(IID_IDirectMusicSegmentState8),
    TONALINK_FAKE_GUID(IID_IDirectMusicAudioPath8),
    TONALINK_FAKE_GUID(IID_IDirectSound3DBuffer),
    TONALINK_FAKE_GUID(IID_IDirectSound3DListener),
    TONALINK_FAKE_GUID(IID_IDirectMusicGraph),
    TONALINK_FAKE_GUID(IID_IDirectMusicCollection),
    TONALINK_FAKE_GUID(IID_IDirectMusicPort8),
    TONALINK_FAKE_GUID(IID_IDirectMusicInstrument),
    TONALINK_FAKE_GUID(IID_IDirectMusicDownloadedInstrument),
    TONALINK_FAKE_GUID(IID_IDirectSound),
    TONALINK_FAKE_GUID(GUID_PerfMasterVolume),
    TONALINK_FAKE_GUID(GUID_PerfMasterTempo),
    TONALINK_FAKE_GUID(GUID_StandardMIDIFile),
    TONALINK_FAKE_GUID(GUID_ConnectToDLSCollection),
    TONALINK_FAKE_GUID(GUID_NULL),
    TONALINK_FAKE_GUID(GUID_DirectMusicAllTypes),
    TONALINK_FAKE_GUID(GUID_DefaultGMCollection),
};
#undef TONALINK_FAKE_GUID

// An integer resource name is a small number carried in a pointer, so it has to be recognised
// before the pointer is read as text: 123 becomes "#123".
std::string NameText(LPCSTR name) {
    if (name == nullptr) return "null";
    if (IsIntResource(name)) return "#" + std::to_string(IntResourceId(name));
    return name;
}

}  // namespace

std::string GuidName(const GUID& guid) {
    for (const NamedGuid& entry : kGuidNames) {
        if (*entry.guid == guid) return entry.name;
    }
    char text[48];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string ArgText::operator()(const GUID& guid) const { return GuidName(guid); }

FakePlatform::FakePlatform() = default;

FakePlatform::~FakePlatform() {
    // Another platform may have been installed since, and that one must stay in place.
    if (m_installed && GetPlatform() == this) SetPlatform(nullptr);
    for (auto& [message, live] : m_messages) {
        if (live) ::operator delete(message);
    }
}

void FakePlatform::Install() {
    SetPlatform(this);
    m_installed = true;
}

std::vector<std::string> FakePlatform::CallsMatching(const std::string& pattern) const {
    std::vector<std::string> matching;
    for (const std::string& call : m_calls) {
        // The pattern has to cover the whole line, so "CoUninitialize" finds nothing while
        // "CoUninitialize*" does. A backslash in it is an ordinary character.
        if (fnmatch(pattern.c_str(), call.c_str(), FNM_NOESCAPE) == 0) matching.push_back(call);
    }
    return matching;
}

// The rule counts matches from zero when it is added, so earlier calls do not use up the
// occurrence.
void FakePlatform::Fail(const std::string& pattern, HRESULT hr, int occurrence) {
    m_rules.push_back(Rule{pattern, Outcome{hr, false}, occurrence, 0});
}

void FakePlatform::ReturnNoObject(const std::string& pattern, int occurrence) {
    m_rules.push_back(Rule{pattern, Outcome{S_OK, true}, occurrence, 0});
}

// Tries the rules in the order they were added, and the first one that is due decides the outcome.
// With occurrence 2, the first match makes seen 1 and moves on to later rules, the second makes it
// 2 and fires, and the third makes it 3 and moves on again. With no rule due, the default outcome
// is plain success.
FakePlatform::Outcome FakePlatform::Record(std::string call) {
    Outcome outcome;
    for (Rule& rule : m_rules) {
        if (fnmatch(rule.pattern.c_str(), call.c_str(), FNM_NOESCAPE) != 0) continue;
        ++rule.seen;
        if (rule.occurrence == 0 || rule.seen == rule.occurrence) {
            outcome = rule.outcome;
            // Stopping here means later rules do not count this call, so overlapping patterns can
            // see fewer matches than the log shows.
            break;
        }
    }
    m_calls.push_back(std::move(call));
    return outcome;
}

// The object stays in m_objects even after its count drops to zero, so its name and count remain
// readable and its address cannot pass to another object while the map holds it.
void FakePlatform::Register(ObjectState* object) {
    m_objects.emplace_back(object);
    m_byInterface[object->Unknown()] = object;
}

std::string FakePlatform::NextName(const std::string& kind) { return kind + std::to_string(++m_counters[kind]); }

// Looks the pointer up by address without calling through it. It must equal what Unknown()
// returned at registration, or the answer is "foreign".
std::string FakePlatform::NameOf(const IUnknown* object) const {
    if (object == nullptr) return "null";
    const auto it = m_byInterface.find(object);
    return it != m_byInterface.end() ? it->second->Name() : "foreign";
}

std::string FakePlatform::NameOfHandle(const void* handle) const {
    if (handle == nullptr) return "null";
    const auto it = m_handleNames.find(handle);
    return it != m_handleNames.end() ? it->second : "ptr";
}

std::string FakePlatform::NameOfData(const void* bytes) const {
    if (bytes == nullptr) return "null";
    for (const auto& resource : m_resources) {
        if (resource->bytes.data() == bytes) return resource->type + "#" + std::to_string(resource->id);
    }
    return "ptr";
}

void FakePlatform::TrackMessage(void* message, bool live) { m_messages[message] = live; }

void FakePlatform::AddResource(const std::string& type, int id, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) bytes.push_back(0);  // every resource has an address of its own
    // Each Resource has its own allocation because its address serves as the HRSRC and must not
    // move when the vector grows. If a type and id are added twice, lookups find the first.
    m_resources.push_back(std::make_unique<Resource>(Resource{type, id, std::move(bytes)}));
}

const void* FakePlatform::ResourceBytes(const std::string& type, int id) const {
    for (const auto& resource : m_resources) {
        if (resource->type == type && resource->id == id) return resource->bytes.data();
    }
    return nullptr;
}

IDirectMusicInstrument* FakePlatform::NewInstrument() {
    // The qualified name picks the free function; the plain one would find this member instead.
    return static_cast<IDirectMusicInstrument*>(
        tonalink_fake::NewInstrument(*this)->Acquire(IID_IDirectMusicInstrument));
}

IDirectMusicCollection* FakePlatform::NewCollection() {
    return static_cast<IDirectMusicCollection*>(
        tonalink_fake::NewCollection(*this)->Acquire(IID_IDirectMusicCollection));
}

std::vector<std::string> FakePlatform::Leaks() const {
    std::vector<std::string> leaks;
    for (const auto& object : m_objects) {
        if (object->References() != 0) {
            leaks.push_back(object->Name() + " holds " + std::to_string(object->References()) + " reference(s)");
        }
    }
    for (const auto& [message, live] : m_messages) {
        if (live) leaks.push_back("a message was neither freed nor sent");
    }
    return leaks;
}

long FakePlatform::References(const std::string& name) const {
    for (const auto& object : m_objects) {
        if (object->Name() == name) return object->References();
    }
    return -1;
}

HRESULT FakePlatform::CoInitialize(void* reserved) {
    const Outcome outcome = Record("CoInitialize(" + NameOfHandle(reserved) + ")");
    // A failed start needs no matching CoUninitialize, so it leaves the balance alone.
    if (!outcome.Failed()) ++m_comBalance;
    return outcome.hr;
}

void FakePlatform::CoUninitialize() {
    // The outcome is dropped, as there is no result to return, so a Fail rule cannot keep the
    // balance from going down.
    Record("CoUninitialize()");
    --m_comBalance;
}

HRESULT FakePlatform::CoCreateInstance(REFCLSID objectClass, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    const Outcome outcome = Record("CoCreateInstance(" + GuidName(objectClass) + ", " + NameOf(outer) + ", " +
                                   std::to_string(context) + ", " + GuidName(iid) + ")");
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // With noObject set, this returns a success code while the output stays null, which is the
    // case ReturnNoObject is there to produce.
    if (outcome.Failed() || outcome.noObject) return outcome.hr;
    ObjectState* object = nullptr;
    if (objectClass == CLSID_DirectMusic) object = tonalink_fake::NewDirectMusic(*this);
    if (objectClass == CLSID_DirectMusicLoader) object = tonalink_fake::NewLoader(*this);
    if (objectClass == CLSID_DirectMusicPerformance) object = tonalink_fake::NewPerformance(*this);
    // Only the three classes above can be created here; CLSID_DirectMusicSegment, for one, is
    // refused although the name table knows it.
    if (object == nullptr) return REGDB_E_CLASSNOTREG;
    *out = object->Acquire(iid);
    return *out != nullptr ? outcome.hr : E_NOINTERFACE;
}

// Finds resources by integer name and text type only, so a text name or an integer type matches
// nothing. The module is logged but plays no part in the search.
HRSRC FakePlatform::FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    const Outcome outcome =
        Record("FindResourceA(" + NameOfHandle(module) + ", " + NameText(name) + ", " + NameText(type) + ")");
    if (outcome.Failed() || outcome.noObject || name == nullptr || type == nullptr) return nullptr;
    for (const auto& resource : m_resources) {
        const bool nameMatches = IsIntResource(name) ? resource->id == IntResourceId(name) : false;
        const bool typeMatches = !IsIntResource(type) && resource->type == type;
        if (nameMatches && typeMatches) return reinterpret_cast<HRSRC>(resource.get());
    }
    return nullptr;
}

const FakePlatform::Resource* FakePlatform::FindResourceEntry(HRSRC handle) const {
    for (const auto& resource : m_resources) {
        if (reinterpret_cast<HRSRC>(resource.get()) == handle) return resource.get();
    }
    return nullptr;
}

// The entry is looked up before recording because the log line names it. The pointer returned is
// the one ResourceBytes gives, and the platform keeps owning it.
HGLOBAL FakePlatform::LoadResource(HMODULE module, HRSRC handle) {
    const Resource* resource = FindResourceEntry(handle);
    const std::string text = resource != nullptr ? resource->type + "#" + std::to_string(resource->id) : "unknown";
    const Outcome outcome = Record("LoadResource(" + NameOfHandle(module) + ", " + text + ")");
    if (outcome.Failed() || outcome.noObject || resource == nullptr) return nullptr;
    return resource->bytes.data();
}

DWORD FakePlatform::SizeofResource(HMODULE module, HRSRC handle) {
    const Resource* resource = FindResourceEntry(handle);
    const std::string text = resource != nullptr ? resource->type + "#" + std::to_string(resource->id) : "unknown";
    const Outcome outcome = Record("SizeofResource(" + NameOfHandle(module) + ", " + text + ")");
    // The noObject flag is not tested, so a ReturnNoObject rule leaves the real size. A resource
    // added empty reports 1, from its padding byte.
    if (outcome.Failed() || resource == nullptr) return 0;
    return static_cast<DWORD>(resource->bytes.size());
}

}  // namespace tonalink_fake
