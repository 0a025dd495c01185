#pragma once
// How one fuzz input describes a resource table and the lookups made in it, so that the
// seed generator and the fuzz target agree on the bytes:
//
//   count (1 byte, mod kMaxEntries)
//   per entry: type, id (2 bytes, signed little-endian), flags (1 byte: bit 0 = no bytes at
//              all, as the empty generated table has), length (2 bytes little-endian), bytes
//   then, until the input ends: type, id (2 bytes) of one lookup
//
// A type is one byte: below kTypeNames.size() it names one of the program's resource types;
// otherwise a length byte (mod 9) follows with that many bytes of a made-up name.

#include <array>
#include <cstdint>
#include <string_view>

namespace fuzz_input {

inline constexpr std::size_t kMaxEntries = 16;
inline constexpr std::array<std::string_view, 8> kTypeNames = {"TGA",    "TERRAIN", "SOUNDS", "MIDI",
                                                               "BITMAP", "CURSOR",  "ICON",   ""};
inline constexpr std::uint8_t kNoBytes = 1;

}  // namespace fuzz_input
