#pragma once
// FluidSynth on a General MIDI soundfont: plays Standard MIDI Files from memory and renders
// them as mono float samples for a streaming source.

#include "audio/tonalink_openal/midi_file.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tonalink_openal {

// Where the soundfont comes from: the file that PALMCREST_SOUNDFONT names, when it is set and
// not empty, instead of the usual Debian places (fluid-soundfont-gm installs them).
struct SoundfontSearch {
    std::vector<std::string> tried;  // every path looked at, in order
    std::string found;               // the first of them that is a file; empty when none is
    bool named = false;              // the paths come from PALMCREST_SOUNDFONT
};
// named: the variable's value, or null; installed: the places to look at otherwise.
[[nodiscard]] SoundfontSearch FindSoundfont(const char* named, std::span<const char* const> installed);
// From the environment and the Debian places.
[[nodiscard]] SoundfontSearch FindSoundfont();
// The one line that tells the user why the music is silent and how to mend it.
[[nodiscard]] std::string NoSoundfontMessage(const SoundfontSearch& search);
[[nodiscard]] std::string BadSoundfontMessage(const SoundfontSearch& search);
[[nodiscard]] std::string NoMemoryForSoundfontMessage(const SoundfontSearch& search);

// Where a playing stands that is at tick `current` of a file `total` ticks long after `ticks`
// more: one that repeats for ever wraps round; one that does not stops at the file's end.
[[nodiscard]] long TickAfter(long current, long total, double ticks, bool forever);

// Reads the soundfont found, without loading it: an empty string when the synthesizer can
// load it, otherwise why there is no music, one line for the user.
[[nodiscard]] std::string ScreenSoundfont(const SoundfontSearch& search);

class MidiSynth {
public:
    // A synthesizer without instruments yet; nothing when FluidSynth cannot start.
    [[nodiscard]] static std::unique_ptr<MidiSynth> Create(int sampleRate);
    // Screens and loads the soundfont found; nothing more may be asked of the synthesizer until
    // this has succeeded. Returns an empty string, or why there is no music, one line for the user.
    // With programs, only the presets they can reach are read (a preset asked for later outside
    // them loads the whole soundfont then).
    [[nodiscard]] std::string LoadSoundfont(const SoundfontSearch& search, std::span<const ProgramUse> programs = {});
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Selects and loads the instruments a file asks for, so that they are ready before it plays.
    void PrepareInstruments(std::span<const ProgramUse> programs);

    // Starts one playing of a file; plays = 0 repeats for ever, otherwise that many times.
    // Returns a handle, or 0 when the synthesizer refuses the file.
    [[nodiscard]] int StartPlayer(std::span<const std::uint8_t> file, int plays, double tempoFactor);
    void StopPlayer(int handle);
    // Silences every note at once (an immediate stop).
    void SilenceAll();
    [[nodiscard]] bool IsPlaying(int handle);
    [[nodiscard]] bool AnyPlaying();
    void SetTempoFactor(double factor);
    // Nothing was rendered since `paused` (the output was away): every player moves on to
    // where it would be by `now`, as if it had played meanwhile.
    void CatchUp(std::chrono::steady_clock::time_point paused, std::chrono::steady_clock::time_point now);

    // A channel message straight to the synthesizer: status byte and two data bytes.
    void SendShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Renders frames of mono sound (full scale 1.0); runs on the mixer thread.
    void Render(std::span<float> mono);

private:
    MidiSynth() = default;
    struct Player;

    std::mutex m_mutex;  // FluidSynth's players are started and deleted beside the renderer
    struct FluidState;
    // Whether the channel's preset has every zone the note may sound through, the whole
    // soundfont loaded for it if not; false when that fails. Holds m_mutex.
    bool NoteReached(int channel, int key, int velocity);
    std::unique_ptr<FluidState> m_fluid;
    std::vector<std::unique_ptr<Player>> m_players;
    std::vector<float> m_left;
    std::vector<float> m_right;
    int m_nextHandle = 1;
};

}  // namespace tonalink_openal
