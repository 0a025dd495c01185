#pragma once
// The outline of a soundfont file, checked before the synthesizer sees it: a damaged file is
// refused here in the program's own words, instead of by each of the synthesizer's loaders in
// theirs (one of them writes toolkit assertion failures to standard error).

#include <cstdint>
#include <span>
#include <string>

namespace tonalink_openal {

// True when the bytes have a soundfont's outline: a RIFF "sfbk" form exactly as long as the
// file, holding the INFO, sdta and pdta lists in that order, INFO with its version chunk, and
// pdta with its nine tables in order, each a whole number of records.
[[nodiscard]] bool IsWellFormedSoundfont(std::span<const std::uint8_t> bytes);
// The same for a file, read chunk header by chunk header (a soundfont may be large).
[[nodiscard]] bool IsWellFormedSoundfontFile(const std::string& path);

}  // namespace tonalink_openal
