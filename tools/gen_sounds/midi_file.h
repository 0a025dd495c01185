#pragma once
// A Standard MIDI File writer: tracks of timed events, encoded as format 1.

#include <cstdint>
#include <string_view>
#include <vector>

namespace gen_sounds {

// One track's events in ticks; the encoder sorts them and writes the delta times.
class MidiTrack {
public:
    void AddName(std::string_view name);
    void AddTempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter);
    void AddTimeSignature(std::uint32_t tick, int numerator, int denominatorPower);
    void AddKeySignature(std::uint32_t tick, int sharps, bool minor);
    void AddProgram(std::uint32_t tick, int channel, int program);
    void AddControl(std::uint32_t tick, int channel, int controller, int value);
    // A note-on at `tick` and its note-off `length` ticks later.
    void AddNote(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity);

    // The track chunk, closed by End of Track at `endTick` (after every other event).
    [[nodiscard]] std::vector<std::uint8_t> Encode(std::uint32_t endTick) const;

private:
    struct Event {
        std::uint32_t tick;
        int order;  // at one tick: meta and setup first, then note-offs, then note-ons
        std::vector<std::uint8_t> bytes;
    };
    void Add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes);
    std::vector<Event> m_events;
};

// A format 1 file: header with `ticksPerQuarter`, then the tracks in order.
[[nodiscard]] std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiTrack>& tracks, int ticksPerQuarter,
                                                       std::uint32_t endTick);

}  // namespace gen_sounds
