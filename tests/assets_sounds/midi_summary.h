#pragma once
// Test helper: what a Standard MIDI File holds, read strictly (any malformed byte is an error).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace assets_test {

struct MidiTrackSummary {
    std::uint32_t endTick = 0;    // tick of End of Track
    int notes = 0;                // note-ons with a velocity
    int unfinishedNotes = 0;      // note-ons with no note-off before End of Track
    int overlappingNotes = 0;     // note-ons of a key that was already sounding on its channel
    std::set<int> channels;       // channels of its channel messages (0..15)
    std::map<int, int> programs;  // channel -> program
};

struct MidiSummary {
    int format = -1;
    int trackCount = -1;                                          // as the header says
    int division = 0;                                             // ticks per quarter note
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;  // (tick, microseconds per quarter), track 0
    std::vector<MidiTrackSummary> tracks;
};

// The summary, or an error text saying where the file is malformed.
[[nodiscard]] std::optional<MidiSummary> SummarizeMidi(std::span<const std::uint8_t> file, std::string* error);

}  // namespace assets_test
