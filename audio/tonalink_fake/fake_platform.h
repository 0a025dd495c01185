#pragma once
// FakePlatform: a recording stand-in for the audio platform, for tests. It records every call
// (the platform's own and every method of every object it hands out) as one line of text,
// fails any call a test asks it to, and counts references so a test can check that every
// reference the library took was given back exactly once.
//
// A call is recorded as "<object>.<method>(<arguments>)", objects named by kind and number in
// order of creation ("Performance1", "Segment3", "Path2", "Buffer1", "Listener1", "State1");
// the platform's own calls have no object ("CoCreateInstance(CLSID_DirectMusic, null, 3,
// IID_IDirectMusic8)"). Interface identifiers and GUIDs appear by their names, null pointers as
// "null", output arguments as "&out", resources as "SOUNDS#123", integer resource names as "#123".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/tonalink/platform.h"

namespace tonalink_fake {

class ObjectState;

class FakePlatform final : public tonalink::IPlatform {
public:
    FakePlatform();
    ~FakePlatform() override;  // uninstalls itself if installed, then frees every object
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // Makes this the platform tonalink calls (and undoes it on destruction).
    void Install();

    // The calls so far, oldest first.
    [[nodiscard]] const std::vector<std::string>& Calls() const { return m_calls; }
    // The calls so far that match a pattern ('*' any text, '?' one character).
    [[nodiscard]] std::vector<std::string> CallsMatching(const std::string& pattern) const;
    void ClearCalls() { m_calls.clear(); }

    // Calls matching pattern return hr (an output object stays null; a handle call returns null).
    // occurrence 0: every matching call; n: only the n-th matching call from now on.
    void Fail(const std::string& pattern, tonalink::HRESULT hr, int occurrence = 0);
    // Calls matching pattern succeed but hand back no object.
    void ReturnNoObject(const std::string& pattern, int occurrence = 0);
    void ClearFailures() { m_rules.clear(); }

    // A resource of the fake module, found by FindResourceA(type, id).
    void AddResource(const std::string& type, int id, std::vector<std::uint8_t> bytes);
    // The address of a resource's bytes as LoadResource hands them out, or null.
    [[nodiscard]] const void* ResourceBytes(const std::string& type, int id) const;
    // Gives an opaque pointer (a window handle, say) a name for the call log.
    void NameHandle(const void* handle, const std::string& name) { m_handleNames[handle] = name; }

    // An instrument with one reference, owned by the caller, for the instrument operations.
    [[nodiscard]] tonalink::IDirectMusicInstrument* NewInstrument();
    // A collection with one reference, owned by the caller.
    [[nodiscard]] tonalink::IDirectMusicCollection* NewCollection();

    // Reference bookkeeping: objects still holding references ("Segment1 holds 1 reference"),
    // and misuse seen so far (releases below zero, calls on an object nobody holds, messages
    // allocated and never freed or sent).
    [[nodiscard]] std::vector<std::string> Leaks() const;
    [[nodiscard]] const std::vector<std::string>& Misuse() const { return m_misuse; }
    // The reference count of a named object, or -1 when there is none of that name.
    [[nodiscard]] long References(const std::string& name) const;
    // CoInitialize calls minus CoUninitialize calls.
    [[nodiscard]] int ComBalance() const { return m_comBalance; }

    // IPlatform.
    tonalink::HRESULT CoInitialize(void* reserved) override;
    void CoUninitialize() override;
    tonalink::HRESULT CoCreateInstance(tonalink::REFCLSID objectClass, tonalink::IUnknown* outer, DWORD context,
                                       tonalink::REFIID iid, void** out) override;
    tonalink::HRSRC FindResourceA(tonalink::HMODULE module, tonalink::LPCSTR name, tonalink::LPCSTR type) override;
    tonalink::HGLOBAL LoadResource(tonalink::HMODULE module, tonalink::HRSRC resource) override;
    DWORD SizeofResource(tonalink::HMODULE module, tonalink::HRSRC resource) override;

    // For the fake objects.
    struct Outcome {
        tonalink::HRESULT hr = tonalink::S_OK;
        bool noObject = false;
        [[nodiscard]] bool Failed() const { return tonalink::FAILED(hr); }
    };
    Outcome Record(std::string call);
    void Register(ObjectState* object);  // takes ownership
    std::string NextName(const std::string& kind);
    [[nodiscard]] std::string NameOf(const tonalink::IUnknown* object) const;
    [[nodiscard]] std::string NameOfHandle(const void* handle) const;
    [[nodiscard]] std::string NameOfData(const void* bytes) const;  // "SOUNDS#123", or "ptr"
    void ReportMisuse(std::string what) { m_misuse.push_back(std::move(what)); }
    void TrackMessage(void* message, bool live);

    struct Resource {
        std::string type;
        int id = 0;
        std::vector<std::uint8_t> bytes;
    };

private:
    struct Rule {
        std::string pattern;
        Outcome outcome;
        int occurrence = 0;
        int seen = 0;
    };
    [[nodiscard]] const Resource* FindResourceEntry(tonalink::HRSRC handle) const;

    std::vector<std::string> m_calls;
    std::vector<Rule> m_rules;
    std::vector<std::unique_ptr<Resource>> m_resources;
    std::vector<std::unique_ptr<ObjectState>> m_objects;
    std::map<const tonalink::IUnknown*, ObjectState*> m_byInterface;
    std::map<std::string, int> m_counters;
    std::map<const void*, std::string> m_handleNames;
    std::map<void*, bool> m_messages;
    std::vector<std::string> m_misuse;
    int m_comBalance = 0;
    bool m_installed = false;
};

// The bookkeeping every fake object carries: its name, its count, its platform.
class ObjectState {
public:
    ObjectState(FakePlatform& platform, std::string name) : m_platform(platform), m_name(std::move(name)) {}
    virtual ~ObjectState() = default;
    ObjectState(const ObjectState&) = delete;
    ObjectState& operator=(const ObjectState&) = delete;

    [[nodiscard]] virtual tonalink::IUnknown* Unknown() = 0;
    // The interface pointer for iid with one more reference, or null when it is not offered.
    [[nodiscard]] virtual void* Acquire(tonalink::REFIID iid) = 0;
    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] long References() const { return m_references; }

protected:
    FakePlatform& m_platform;
    std::string m_name;
    long m_references = 0;
};

}  // namespace tonalink_fake
