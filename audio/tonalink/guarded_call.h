#pragma once
// The shape of the library's simple getters and setters: a guard at line L, the platform call,
// its result checked at line L + 1.

#include "audio/tonalink/exception.h"

namespace tonalink::detail {

template <class Call>
HRESULT GuardedCall(const char* memberFunction, int line, bool first, bool second, bool third, Call&& call) {
    ThrowIfAny(memberFunction, line, first, second, third);
    const HRESULT hr = call();
    ThrowIfFailed(memberFunction, line + 1, hr);
    return hr;
}

template <class Call>
HRESULT GuardedCall(const char* memberFunction, int line, bool first, bool second, Call&& call) {
    return GuardedCall(memberFunction, line, first, second, false, static_cast<Call&&>(call));
}

template <class Call>
HRESULT GuardedCall(const char* memberFunction, int line, bool first, Call&& call) {
    return GuardedCall(memberFunction, line, first, false, false, static_cast<Call&&>(call));
}

// Releases an interface and nulls its slot; false when the slot was already empty.
template <class Interface>
bool ReleaseSlot(Interface*& slot) {
    if (slot == nullptr) return false;
    slot->Release();
    slot = nullptr;
    return true;
}

// The address of an interface slot as the platform's output argument.
template <class Interface>
void** OutSlot(Interface*& slot) {
    return reinterpret_cast<void**>(&slot);
}

}  // namespace tonalink::detail
