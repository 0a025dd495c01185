#pragma once
// How one fuzz input of the profile target splits into a value to store and the text of an
// existing profile file, so that the seed generator and the fuzz target agree on the bytes:
//
//   value length L (1 byte), L bytes of value (fewer when the input ends), the file's text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz_input {

struct ProfileInput {
    std::string_view value;
    std::string_view fileText;
};

inline ProfileInput SplitProfileInput(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const std::size_t length = bytes[0] < bytes.size() - 1 ? bytes[0] : bytes.size() - 1;
    return {std::string_view(text + 1, length), std::string_view(text + 1 + length, bytes.size() - 1 - length)};
}

}  // namespace fuzz_input
