#pragma once
// A soundfont file screened before the synthesizer sees it: a damaged file is refused here in
// the program's own words, instead of by each of the synthesizer's loaders in theirs (the
// second of them, tried when the first refuses, writes toolkit assertion failures to standard
// error). Whatever passes here the synthesizer's own loader takes.

#include <cstdint>
#include <span>
#include <string>

namespace tonalink_openal {

// True when the bytes are a soundfont the synthesizer loads: a RIFF "sfbk" form exactly as long
// as the file, holding the INFO, sdta and pdta lists in that order; INFO of known chunks, with
// its version (2 or 3); sdta led by its samples; pdta with its nine tables in order, each a
// whole number of records, their indices rising from 0 and their counts matching the terminal
// records; every instrument and sample a zone names present; every sample's start, end and loop
// inside the sample data.
[[nodiscard]] bool IsWellFormedSoundfont(std::span<const std::uint8_t> bytes);
// The same for a file, read chunk by chunk (a soundfont may be large: only its headers and
// tables are read, some hundreds of kilobytes for a General MIDI one).
[[nodiscard]] bool IsWellFormedSoundfontFile(const std::string& path);

}  // namespace tonalink_openal
