/*
 * Collects MIDI events as ready-made bytes and turns them into a complete file. The Add methods
 * encode each message at once but store it in call order. Encode sorts a copy, turns absolute
 * ticks into delta times and closes the chunk. EncodeMidiFile writes the header and gives each
 * track the same end tick, so they finish together.
 */
#include "tools/gen_sounds/midi_file.h"

#include <algorithm>
#include <stdexcept>

namespace gen_sounds {
namespace {

// Sort ranks within one tick: a program change lands before the notes it affects, and a note-off
// before a note-on, so a key struck again at once is not cut off by its earlier note's end.
constexpr int kOrderSetup = 0;
constexpr int kOrderNoteOff = 1;
constexpr int kOrderNoteOn = 2;

// Splits the value into 7-bit groups, lowest first, then writes them highest first with bit 7 set
// on each but the last. 480 is 3 * 128 + 96, so it becomes 0x83 0x60. Zero still gives one byte,
// and 32 bits fit in five groups.
void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A set top bit would read as a status byte, so larger values throw instead of being cut.
std::uint8_t Data7(int value) {
    if (value < 0 || value > 127) throw std::out_of_range("MIDI data byte out of range");
    return static_cast<std::uint8_t>(value);
}

std::uint8_t Status(int kind, int channel) {
    if (channel < 0 || channel > 15) throw std::out_of_range("MIDI channel out of range");
    return static_cast<std::uint8_t>(kind | channel);
}

}  // namespace

void MidiTrack::Add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) {
    m_events.push_back({tick, order, std::move(bytes)});
}

void MidiTrack::AddName(std::string_view name) {
    std::vector<std::uint8_t> bytes{0xFF, 0x03};
    PutVariableLength(bytes, static_cast<std::uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    Add(0, kOrderSetup, std::move(bytes));
}

void MidiTrack::AddTempo(std::uint32_t tick, std::uint32_t us) {
    Add(tick, kOrderSetup,
        {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
         static_cast<std::uint8_t>(us)});
}

void MidiTrack::AddTimeSignature(std::uint32_t tick, int numerator, int denominatorPower) {
    // 24 MIDI clocks per metronome click, 8 thirty-second notes per quarter.
    Add(tick, kOrderSetup, {0xFF, 0x58, 0x04, Data7(numerator), Data7(denominatorPower), 24, 8});
}

void MidiTrack::AddKeySignature(std::uint32_t tick, int sharps, bool minor) {
    Add(tick, kOrderSetup,
        {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(static_cast<std::int8_t>(sharps)),
         static_cast<std::uint8_t>(minor ? 1 : 0)});
}

void MidiTrack::AddProgram(std::uint32_t tick, int channel, int program) {
    Add(tick, kOrderSetup, {Status(0xC0, channel), Data7(program)});
}

void MidiTrack::AddControl(std::uint32_t tick, int channel, int controller, int value) {
    Add(tick, kOrderSetup, {Status(0xB0, channel), Data7(controller), Data7(value)});
}

void MidiTrack::AddNote(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity) {
    // MIDI reads a note-on with velocity 0 as a note-off, and at zero length the note-off would
    // sort ahead of its own note-on.
    if (length == 0 || velocity <= 0) throw std::invalid_argument("a note needs a length and a velocity");
    Add(tick, kOrderNoteOn, {Status(0x90, channel), Data7(key), Data7(velocity)});
    Add(tick + length, kOrderNoteOff, {Status(0x80, channel), Data7(key), 0});
}

std::vector<std::uint8_t> MidiTrack::Encode(std::uint32_t endTick) const {
    std::vector<Event> events = m_events;
    // Stable, so events equal in tick and rank keep the order they were added in.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const Event& e : events) {
        if (e.tick > endTick) throw std::logic_error("a MIDI event lies after the end of its track");
        PutVariableLength(body, e.tick - now);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        now = e.tick;
    }
    // End of Track carries the remaining ticks, so silence after the last event still counts
    // towards the length.
    PutVariableLength(body, endTick - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    PutBig32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiTrack>& tracks, int ticksPerQuarter,
                                         std::uint32_t endTick) {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(static_cast<std::uint8_t>(tracks.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(tracks.size()));
    out.push_back(static_cast<std::uint8_t>(ticksPerQuarter >> 8));
    out.push_back(static_cast<std::uint8_t>(ticksPerQuarter));
    for (const MidiTrack& track : tracks) {
        const std::vector<std::uint8_t> chunk = track.Encode(endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace gen_sounds
