#pragma once
// The synthesizer and the stream its music plays through: one mono source, fed by the mixer
// thread with buffers the synthesizer renders, that follows the path of the latest music.
//
// The synthesizer starts when the first MIDI file is downloaded, on the caller's thread, and
// the soundfont found is screened then, on a thread of its own, so that a missing or damaged
// one is told at start. The synthesizer loads it, with the instruments the files play, only
// when music is first asked for: until then its tables and samples take no memory. Once loaded
// it is never changed until the mixer closes. The stream's source and buffers belong to the device: they go when it is
// lost and are made again when it is back.

#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/sound_data.h"

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace tonalink_openal {

class DeviceWatch;

class SynthStream {
public:
    // mixerLock is the mixer's: it guards the stream, and the synthesizer once loaded.
    SynthStream(std::mutex& mixerLock, const DeviceWatch& output);
    ~SynthStream();
    SynthStream(const SynthStream&) = delete;
    SynthStream& operator=(const SynthStream&) = delete;

    // Without the mixer's lock.
    // The synthesizer with its soundfont and the instruments asked for so far, loaded here on
    // first use, when music is asked for; false when there is no soundfont to load, which is
    // said once on standard error.
    [[nodiscard]] bool Ensure();
    // Starts the synthesizer here and now, then screens the soundfont on a thread of its own.
    // The file's instruments load with the soundfont, or on that thread once it is loaded.
    void PrepareInstrumentsInBackground(const SoundData& midi);
    void WaitForInstruments();
    void SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Under the mixer's lock.
    // Null until Ensure has loaded it.
    [[nodiscard]] MidiSynth* Synth() const { return m_synth.get(); }
    [[nodiscard]] ALuint Source() const { return m_source; }  // 0 while there is none
    [[nodiscard]] int Path() const { return m_path; }
    void FollowPath(int path) { m_path = path; }
    void ForgetPath(int path);
    void Drop();
    // There is a loaded synthesizer and its stream to refill.
    [[nodiscard]] bool Streaming() const { return m_synth && m_source != 0; }
    // The device is back: a loaded synthesizer's stream is made again, and its music goes on
    // where it would be by now.
    void Resume(std::chrono::steady_clock::time_point lostAt, std::chrono::steady_clock::time_point now);
    // An immediate stop of music: the notes sounding end; with no music left the stream is
    // ramped down first (see fade_out.h), then drops what it holds and the notes end.
    void Silence(bool musicLeft);
    // The stream is being ramped down after the last music stopped.
    [[nodiscard]] bool Fading() const { return m_fading; }
    // Ramps the stream on; an output updates every `update`.
    void Fade(std::chrono::steady_clock::time_point now, std::chrono::duration<double> update);
    // The ramp ends here and now: the stream drops what it holds and the notes end.
    void EndFade();
    // Renders into the free buffers and queues them, while music plays or the stream is being
    // ramped down; the lock is released
    // while the synthesizer renders. Only while Streaming.
    void Refill(std::unique_lock<std::mutex>& lock, bool music);
    // The stream and the synthesizer go, before the device does.
    void Close();

private:
    void Start();
    // Starts the synthesizer and finds and screens the soundfont, once; false when there is no
    // music to be had, which is said then.
    [[nodiscard]] bool Screened();
    void Make();

    std::mutex& m_mixerLock;
    const DeviceWatch& m_output;

    std::unique_ptr<MidiSynth> m_synth;  // set once, under the mixer's lock, then never changed
    std::once_flag m_synthOnce;
    std::unique_ptr<MidiSynth> m_started;  // without its soundfont yet; Ensure takes it
    std::once_flag m_startOnce;
    std::once_flag m_screenOnce;
    SoundfontSearch m_soundfont;  // set by the screen
    bool m_screened = false;      // the soundfont passed it
    std::atomic<bool> m_musicAsked{false};
    std::mutex m_preparingLock;
    std::shared_future<void> m_preparing;
    std::vector<ProgramUse> m_preparedPrograms;  // asked for already, by channel
    bool m_requested = false;

    ALuint m_source = 0;
    std::vector<ALuint> m_free;
    std::vector<ALuint> m_buffers;  // all of them, free or queued
    int m_path = 0;
    std::uint64_t m_generation = 0;  // counts the stops that silenced the stream
    bool m_fading = false;
    float m_fadeGain = 0.0f;  // the stream's gain when the ramp began
    std::chrono::steady_clock::time_point m_fadeStart;
};

}  // namespace tonalink_openal
