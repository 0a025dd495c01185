#pragma once
// Text for the platform's wide-character arguments. Each byte of the program's single-byte text
// becomes one wide character of the same value, so a backend gets the bytes back unchanged by
// narrowing each character.

#include <cstddef>

#include "audio/tonalink/com_types.h"

namespace tonalink::detail {

// Copies text into out, cut to N - 1 characters and terminated.
template <std::size_t N>
void Widen(const char* text, WCHAR (&out)[N]) {
    std::size_t i = 0;
    if (text != nullptr) {
        for (; i + 1 < N && text[i] != '\0'; ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    }
    out[i] = u'\0';
}

}  // namespace tonalink::detail
