#pragma once
// A soundfont file screened before the synthesizer sees it: a damaged file is refused here in
// the program's own words, instead of by each of the synthesizer's loaders in theirs (the
// second of them, tried when the first refuses, writes toolkit assertion failures to standard
// error). Whatever passes here the synthesizer's own loader takes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A preset of a soundfont: its bank and its number in the bank, and the notes it is to play
// (key * 128 + velocity, as ProgramUse has them), unless it may play any.
struct PresetId {
    std::uint16_t bank = 0;
    std::uint16_t number = 0;
    bool anyNote = true;
    std::vector<std::uint16_t> notes;
};

// A soundfont as the synthesizer is to read it, cut down to some presets: the file's own bytes
// up to its preset data (its header, INFO and every sample), the form's size changed, then
// preset data holding only those presets, the instruments they use and the samples those use,
// each as it is but for the indices. An instrument's zones that none of the notes of the
// presets using it falls in (by its key and velocity ranges) are left out with their samples:
// the synthesizer would never choose them. Its tables take a tenth of the whole font's memory
// for a piece's dozen instruments, the samples loaded a fifth, and the notes come out the same.
struct ReducedSoundfont {
    std::uint64_t fileBytes = 0;           // the file's own bytes kept, from its start
    std::uint32_t formSize = 0;            // the RIFF form's size field (bytes 4 to 7)
    std::vector<std::uint8_t> presetList;  // the pdta list that follows them
};
// Nothing when the file does not pass the screen.
[[nodiscard]] std::optional<ReducedSoundfont> ReduceSoundfont(const std::string& path,
                                                              std::span<const PresetId> presets);

}  // namespace tonalink_openal
