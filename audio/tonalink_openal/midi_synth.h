#pragma once
// FluidSynth on the system's default General MIDI soundfont: plays Standard MIDI Files from
// memory and renders them as mono float samples for a streaming source.

#include "audio/tonalink_openal/midi_file.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tonalink_openal {

// The first soundfont of the usual Debian places that exists, or an empty string.
[[nodiscard]] std::string DefaultSoundfontPath();

class MidiSynth {
public:
    // Nothing when FluidSynth cannot start or no General MIDI soundfont is installed.
    [[nodiscard]] static std::unique_ptr<MidiSynth> Create(int sampleRate);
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

    // A channel message straight to the synthesizer: status byte and two data bytes.
    void SendShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Renders frames of mono sound (full scale 1.0); runs on the mixer thread.
    void Render(std::span<float> mono);

private:
    MidiSynth() = default;
    struct Player;

    std::mutex m_mutex;  // FluidSynth's players are started and deleted beside the renderer
    struct FluidState;
    std::unique_ptr<FluidState> m_fluid;
    std::vector<std::unique_ptr<Player>> m_players;
    std::vector<float> m_left;
    std::vector<float> m_right;
    int m_nextHandle = 1;
};

}  // namespace tonalink_openal
