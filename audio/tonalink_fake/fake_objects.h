#pragma once
// The fake objects behind FakePlatform: one class per platform interface, each recording its
// calls and counting its references. No object holds a reference to another, so at the end of
// a test every object's count is what the library still holds.

#include <cstdio>
#include <string>
#include <type_traits>

#include "audio/tonalink_fake/fake_platform.h"

namespace tonalink_fake {

// An output argument in the call log: "&out", or "null".
struct OutArg {
    const void* p;
};

// Turns the arguments of a call into text for the log.
class ArgText {
public:
    explicit ArgText(const FakePlatform& platform) : m_platform(platform) {}
    std::string operator()(const tonalink::IUnknown* object) const { return m_platform.NameOf(object); }
    std::string operator()(const void* handle) const { return m_platform.NameOfHandle(handle); }
    std::string operator()(const tonalink::GUID& guid) const;
    std::string operator()(OutArg out) const { return out.p != nullptr ? "&out" : "null"; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(const char* text) const { return text; }
    std::string operator()(double value) const {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    template <class T>
    requires std::is_integral_v<T> std::string operator()(T value) const { return std::to_string(+value); }

private:
    const FakePlatform& m_platform;
};

// The name of a known identifier, or its digits.
std::string GuidName(const tonalink::GUID& guid);

template <class Interface>
class FakeObject : public Interface, public ObjectState {
public:
    FakeObject(FakePlatform& platform, const std::string& kind) : ObjectState(platform, platform.NextName(kind)) {}

    tonalink::IUnknown* Unknown() override { return static_cast<Interface*>(this); }
    void* Acquire(tonalink::REFIID iid) override {
        void* cast = iid == tonalink::IID_IUnknown ? static_cast<void*>(Unknown()) : Cast(iid);
        if (cast != nullptr) ++m_references;
        return cast;
    }

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** out) override {
        const auto outcome = Call("QueryInterface", iid, OutArg{out});
        if (out == nullptr) return tonalink::E_POINTER;
        *out = nullptr;
        if (outcome.Failed()) return outcome.hr;
        if (outcome.noObject) return tonalink::S_OK;
        void* cast = iid == tonalink::IID_IUnknown ? static_cast<void*>(Unknown()) : Cast(iid);
        if (cast == nullptr) return tonalink::E_NOINTERFACE;
        ++m_references;
        *out = cast;
        return tonalink::S_OK;
    }
    tonalink::ULONG AddRef() override {
        Call("AddRef");
        return static_cast<tonalink::ULONG>(++m_references);
    }
    tonalink::ULONG Release() override {
        m_platform.Record(m_name + ".Release()");
        if (m_references <= 0) {
            m_platform.ReportMisuse(m_name + " released more often than referenced");
            return 0;
        }
        return static_cast<tonalink::ULONG>(--m_references);
    }

    // One more reference for a caller that receives this object from a getter.
    Interface* HandOut() {
        ++m_references;
        return this;
    }
    // Objects the platform lends without a reference may be called while nobody holds them.
    void SetLent() { m_lent = true; }

protected:
    // The interface pointer for iid, or null when this object does not offer it.
    virtual void* Cast(tonalink::REFIID iid) = 0;

    template <class... Args>
    FakePlatform::Outcome Call(const char* method, const Args&... args) {
        if (m_references <= 0 && !m_lent) m_platform.ReportMisuse(m_name + "." + method + " called while unheld");
        const ArgText text(m_platform);
        std::string call = m_name + "." + method + "(";
        bool first = true;
        ((call += (first ? "" : ", ") + text(args), first = false), ...);
        call += ")";
        return m_platform.Record(std::move(call));
    }

    // Fills an output slot as the outcome says: the object make() returns, or none.
    template <class Out, class Make>
    tonalink::HRESULT Deliver(const FakePlatform::Outcome& outcome, Out** out, Make&& make) {
        if (out == nullptr) return tonalink::E_POINTER;
        *out = nullptr;
        if (outcome.Failed()) return outcome.hr;
        if (!outcome.noObject) *out = make();
        return outcome.hr;
    }
    // Fills an output slot with value unless the call fails or the slot is null.
    template <class T>
    static tonalink::HRESULT Out(const FakePlatform::Outcome& outcome, T* out, const std::type_identity_t<T>& value) {
        if (!outcome.Failed() && out != nullptr) *out = value;
        return outcome.hr;
    }
    // The same for a getter of two values: both slots are filled, or neither when one is null.
    template <class T, class U>
    static tonalink::HRESULT Out(const FakePlatform::Outcome& outcome, T* first,
                                 const std::type_identity_t<T>& firstValue, U* second,
                                 const std::type_identity_t<U>& secondValue) {
        if (!outcome.Failed() && first != nullptr && second != nullptr) {
            *first = firstValue;
            *second = secondValue;
        }
        return outcome.hr;
    }

    bool m_lent = false;
};

// New objects, registered with the platform and holding no reference yet.
ObjectState* NewDirectMusic(FakePlatform& platform);
ObjectState* NewLoader(FakePlatform& platform);
ObjectState* NewPerformance(FakePlatform& platform);
ObjectState* NewInstrument(FakePlatform& platform);
ObjectState* NewCollection(FakePlatform& platform);

}  // namespace tonalink_fake
