// The island's music: eight calm bars of C major at 60 quarter notes a minute (32 s),
// steel drums over marimba, nylon guitar and a soft band, light hand percussion. The last
// bar turns on G7 back to the first bar's C, and every note ends inside the bar it starts
// in, so the piece repeats without a seam.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/gen_sounds/midi_file.h"
#include "tools/gen_sounds/sounds.h"

namespace gen_sounds {
namespace {

constexpr int kTicksPerQuarter = 480;
constexpr std::uint32_t kQuarterMicroseconds = 1000000;  // 60 quarter notes a minute
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
constexpr std::uint32_t kEndTick = kBars * kBeatsPerBar * kTicksPerQuarter;
constexpr int kDrumChannel = 9;

// Beats (quarter notes) from the start of the piece to ticks.
constexpr std::uint32_t Tick(int bar, double beat) {
    return static_cast<std::uint32_t>((bar * kBeatsPerBar + beat) * kTicksPerQuarter + 0.5);
}
constexpr std::uint32_t Ticks(double beats) { return static_cast<std::uint32_t>(beats * kTicksPerQuarter + 0.5); }

// Key numbers.
enum : int { C2 = 36, C3 = 48, C4 = 60, C5 = 72, C6 = 84 };

struct Chord {
    int root;                  // bass key
    std::array<int, 4> tones;  // close voicing around middle C (the fourth may repeat the root)
};
// C | Am | F | G | C | Em | F | G7
constexpr std::array<Chord, kBars> kChords = {{
    {C2 + 12, {C4, C4 + 4, C4 + 7, C5}},
    {C2 + 9, {C4, C4 + 4, C4 + 9, C5}},
    {C2 + 5, {C4, C4 + 5, C4 + 9, C5}},
    {C2 + 7, {C4 - 1, C4 + 2, C4 + 7, C4 + 11}},
    {C2 + 12, {C4, C4 + 4, C4 + 7, C5}},
    {C2 + 4, {C4 - 1, C4 + 4, C4 + 7, C4 + 11}},
    {C2 + 5, {C4, C4 + 5, C4 + 9, C5}},
    {C2 + 7, {C4 - 1, C4 + 2, C4 + 5, C4 + 7}},
}};

struct Note {
    double beat, length;  // within its bar
    int key;
};

// The steel-drum tune, bar by bar.
const std::vector<std::vector<Note>> kTune = {
    {{0, 1.5, C5 + 4}, {1.5, 0.5, C5 + 2}, {2, 1, C5}, {3, 1, C4 + 7}},
    {{0, 1, C4 + 9}, {1, 0.5, C5}, {1.5, 1.5, C5 + 4}, {3, 0.5, C5 + 2}, {3.5, 0.5, C5}},
    {{0, 1, C5}, {1, 0.5, C4 + 9}, {1.5, 0.5, C5}, {2, 1.5, C5 + 5}, {3.5, 0.5, C5 + 4}},
    {{0, 1.5, C5 + 2}, {1.5, 0.5, C4 + 11}, {2, 2, C4 + 7}},
    {{0, 1, C5 + 7}, {1, 0.5, C5 + 4}, {1.5, 0.5, C5 + 7}, {2, 1, C5 + 4}, {3, 1, C5}},
    {{0, 1, C4 + 11}, {1, 0.5, C5 + 4}, {1.5, 1.5, C5 + 7}, {3, 0.5, C5 + 4}, {3.5, 0.5, C5 + 2}},
    {{0, 1, C5}, {1, 0.5, C5 + 5}, {1.5, 1.5, C5 + 9}, {3, 0.5, C5 + 7}, {3.5, 0.5, C5 + 5}},
    {{0, 1, C5 + 2}, {1, 0.5, C4 + 11}, {1.5, 0.5, C5 + 2}, {2, 1.5, C5 + 5}},
};

// A note that stops a little before its written length, as a player lifts off.
void Play(MidiTrack& track, int channel, int bar, double beat, double length, int key, int velocity,
          double gap = 0.05) {
    track.AddNote(Tick(bar, beat), Ticks(length - gap), channel, key, velocity);
}

MidiTrack Instrument(std::string_view name, int channel, int program, int volume, int pan, int reverb) {
    MidiTrack track;
    track.AddName(name);
    if (channel != kDrumChannel) track.AddProgram(0, channel, program);
    track.AddControl(0, channel, 7, volume);
    track.AddControl(0, channel, 10, pan);
    track.AddControl(0, channel, 91, reverb);
    return track;
}

MidiTrack Conductor() {
    MidiTrack track;
    track.AddName("Palmcrest");
    track.AddTempo(0, kQuarterMicroseconds);
    track.AddTimeSignature(0, 4, 2);
    track.AddKeySignature(0, 0, false);
    return track;
}

}  // namespace

std::vector<std::uint8_t> MakeIslandMusic() {
    std::vector<MidiTrack> tracks;
    tracks.push_back(Conductor());

    // General MIDI programs, counted from 0.
    MidiTrack steel = Instrument("Steel drums", 0, 114, 100, 64, 50);
    MidiTrack marimba = Instrument("Marimba", 1, 12, 84, 44, 40);
    MidiTrack guitar = Instrument("Nylon guitar", 2, 24, 80, 84, 40);
    MidiTrack panFlute = Instrument("Pan flute", 3, 75, 66, 52, 70);
    MidiTrack bass = Instrument("Bass", 4, 32, 96, 64, 20);
    MidiTrack vibes = Instrument("Vibraphone", 5, 11, 56, 78, 60);
    MidiTrack kalimba = Instrument("Kalimba", 6, 108, 62, 30, 50);
    MidiTrack pad = Instrument("Warm pad", 7, 89, 46, 64, 80);
    MidiTrack harp = Instrument("Harp", 8, 46, 64, 96, 60);
    MidiTrack drums = Instrument("Hand percussion", kDrumChannel, 0, 82, 64, 30);
    MidiTrack choir = Instrument("Choir", 10, 52, 40, 64, 90);
    MidiTrack ocarina = Instrument("Ocarina", 11, 79, 60, 90, 70);
    MidiTrack celesta = Instrument("Celesta", 12, 8, 54, 40, 70);
    MidiTrack flute = Instrument("Flute", 13, 73, 50, 72, 60);

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[static_cast<std::size_t>(bar)];
        const bool secondHalf = bar >= 4;

        for (const Note& n : kTune[static_cast<std::size_t>(bar)]) {
            Play(steel, 0, bar, n.beat, n.length, n.key, n.beat == 0 ? 88 : 76);
            if (secondHalf) Play(flute, 13, bar, n.beat, n.length, n.key + 12, 50);
        }

        // Marimba: the chord broken in eighths, up and back.
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 2};
        for (int e = 0; e < 8; ++e)
            Play(marimba, 1, bar, e * 0.5, 0.5, chord.tones[static_cast<std::size_t>(order[e])] - 12,
                 e % 2 == 0 ? 70 : 56);

        // Guitar: soft strums on the off-beats, the strings a few ticks apart.
        for (int off = 0; off < 4; ++off)
            for (int s = 0; s < 3; ++s)
                guitar.AddNote(Tick(bar, off + 0.5) + static_cast<std::uint32_t>(12 * s), Ticks(0.3), 2,
                               chord.tones[static_cast<std::size_t>(s + 1)], 58 - 4 * s);

        // Bass: root, a fifth above on the third beat, and a step towards the next root.
        const int nextRoot = kChords[static_cast<std::size_t>((bar + 1) % kBars)].root;
        Play(bass, 4, bar, 0, 1.5, chord.root, 84);
        Play(bass, 4, bar, 2, 1, chord.root + 7, 72);
        Play(bass, 4, bar, 3, 0.5, chord.root + 12, 66);
        Play(bass, 4, bar, 3.5, 0.5, nextRoot > chord.root ? nextRoot - 1 : nextRoot + 1, 64);

        // Pad and vibraphone hold the harmony.
        for (int v = 0; v < 3; ++v) Play(pad, 7, bar, 0, 4, chord.tones[static_cast<std::size_t>(v)], 44, 0.1);
        for (int v = 1; v < 4; ++v) Play(vibes, 5, bar, 0, 2, chord.tones[static_cast<std::size_t>(v)] + 12, 46);

        // Pan flute: one long note a bar, answering the tune from below.
        static constexpr int kFlute[kBars] = {C4 + 7, C4 + 9, C4 + 9, C4 + 11, C4 + 7, C4 + 11, C5, C4 + 11};
        Play(panFlute, 3, bar, 0.5, 3.5, kFlute[bar], 58, 0.3);

        // Choir: a quiet held tone in the second half.
        static constexpr int kChoir[kBars] = {0, 0, 0, 0, C5 - 8, C5 - 8, C5 - 7, C5 - 10};
        if (secondHalf) Play(choir, 10, bar, 0, 4, kChoir[bar], 36, 0.2);

        // Kalimba: a sparkle of off-beat sixteenths in the second half.
        if (secondHalf)
            for (int s = 0; s < 4; ++s)
                Play(kalimba, 6, bar, s + 0.75, 0.25, chord.tones[static_cast<std::size_t>(3 - s % 2)] + 12, 48);

        // Harp: a rising sweep into the next phrase at the end of bars 4 and 8.
        if (bar == 3 || bar == 7)
            for (int s = 0; s < 8; ++s)
                Play(harp, 8, bar, 2 + s * 0.25, 0.25, chord.tones[static_cast<std::size_t>(s % 4)] + 12 * (s / 4),
                     50 + 3 * s, 0.02);

        // Celesta: a bell at the start of each phrase.
        if (bar == 0 || bar == 4) Play(celesta, 12, bar, 0, 2, bar == 0 ? C6 + 4 : C6 + 7, 44);
        // Ocarina: a short answer while the tune holds its long note in bar 4.
        if (bar == 3) {
            Play(ocarina, 11, bar, 2.5, 0.5, C5 + 11, 54);
            Play(ocarina, 11, bar, 3, 0.5, C5 + 9, 50);
            Play(ocarina, 11, bar, 3.5, 0.5, C5 + 7, 46, 0.1);
        }

        // Percussion on channel 10: maracas in eighths, a clave pattern and soft congas.
        constexpr int kMaracas = 70, kClaves = 75, kLowConga = 64, kOpenConga = 63, kMuteConga = 62;
        for (int e = 0; e < 8; ++e) Play(drums, kDrumChannel, bar, e * 0.5, 0.25, kMaracas, e % 2 == 0 ? 46 : 32);
        for (double beat : {0.0, 0.75, 1.5, 2.5, 3.0}) Play(drums, kDrumChannel, bar, beat, 0.25, kClaves, 40);
        Play(drums, kDrumChannel, bar, 0, 0.25, kLowConga, 58);
        Play(drums, kDrumChannel, bar, 1, 0.25, kMuteConga, 42);
        Play(drums, kDrumChannel, bar, 1.5, 0.25, kOpenConga, 50);
        Play(drums, kDrumChannel, bar, 2.5, 0.25, kLowConga, 52);
        Play(drums, kDrumChannel, bar, 3, 0.25, kMuteConga, 42);
        if (bar == 7) {  // a small fill leading back to the top
            for (int s = 0; s < 3; ++s) Play(drums, kDrumChannel, bar, 3.25 + s * 0.25, 0.2, kOpenConga, 46 + 6 * s);
        } else {
            Play(drums, kDrumChannel, bar, 3.5, 0.25, kOpenConga, 50);
        }
    }

    for (MidiTrack* t : {&steel, &marimba, &guitar, &panFlute, &bass, &vibes, &kalimba, &pad, &harp, &drums, &choir,
                         &ocarina, &celesta, &flute})
        tracks.push_back(std::move(*t));
    return EncodeMidiFile(tracks, kTicksPerQuarter, kEndTick);
}

}  // namespace gen_sounds
