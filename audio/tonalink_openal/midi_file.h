#pragma once
// Checks a Standard MIDI File held in memory before the synthesizer sees it, and lists the
// instruments it asks for so that they can be made ready before it plays.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonalink_openal {

struct ProgramUse {
    int channel = 0;  // 0..15
    int program = 0;  // 0..127
    int bank = 0;     // from controller 0, 0..127
    // Every note its channel starts in the file, as key * 128 + velocity, rising: the
    // synthesizer chooses what sounds by these two alone.
    std::vector<std::uint16_t> notes;
};

struct MidiFileSummary {
    int format = 0;  // 0, 1 or 2
    int tracks = 0;
    int division = 0;               // ticks per quarter note
    std::uint32_t lengthTicks = 0;  // the end of the longest track, in the file's ticks
    // Every instrument the file plays: each program change, in file order, duplicates removed,
    // then the default instrument of each channel that plays notes before (or without) one.
    std::vector<ProgramUse> programs;
};

// Nothing unless every chunk and every event lies inside the bytes and is well formed.
[[nodiscard]] std::optional<MidiFileSummary> ReadMidiFileSummary(std::span<const std::uint8_t> bytes);

// True when the bytes begin like a Standard MIDI File.
[[nodiscard]] bool LooksLikeMidiFile(std::span<const std::uint8_t> bytes);

}  // namespace tonalink_openal
