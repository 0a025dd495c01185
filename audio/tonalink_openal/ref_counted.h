#pragma once
// The reference count and interface lookup every object of the backend shares.

#include "audio/tonalink/guids.h"
#include "audio/tonalink/interfaces.h"

#include <atomic>
#include <initializer_list>

namespace tonalink_openal {

// Implements AddRef and Release for one interface chain; the object starts with one reference
// and deletes itself when the last one goes.
template <class Interface>
class RefCounted : public Interface {
public:
    tonalink::ULONG AddRef() final { return ++m_references; }
    tonalink::ULONG Release() final {
        const tonalink::ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;

    // Answers QueryInterface for the interfaces of the chain listed in iids.
    tonalink::HRESULT Answer(tonalink::REFIID iid, void** object, std::initializer_list<tonalink::IID> iids) {
        if (object == nullptr) return tonalink::E_POINTER;
        *object = nullptr;
        for (const tonalink::IID& known : iids) {
            if (known == iid) {
                *object = static_cast<Interface*>(this);
                AddRef();
                return tonalink::S_OK;
            }
        }
        return tonalink::E_NOINTERFACE;
    }

private:
    std::atomic<tonalink::ULONG> m_references{1};
};

// Hands a new reference to an output slot.
template <class Interface>
tonalink::HRESULT Hand(Interface* object, void** out) {
    if (out == nullptr) {
        object->Release();
        return tonalink::E_POINTER;
    }
    *out = object;
    return tonalink::S_OK;
}

}  // namespace tonalink_openal
