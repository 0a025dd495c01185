#pragma once
// The mixer behind every performance of one DirectMusic object: the output device, the
// performances' master volumes, the audio paths with their 3D buffers, the one listener, the
// playing voices and the synthesizer. One thread of its own refills the synthesizer's stream,
// ramps volume fades and stopped sounds down (fade_out.h) and notices finished voices; callers
// hold its lock only briefly. While nothing plays the thread sleeps, without a tick, until a
// play wakes it, and the output rests (the program's stream on a sound server is corked).
//
// A device lost while running (unplugged, or its sound server gone) is opened again: the
// thread tries it again and again (see device_watch.h), and once one opens it makes the
// buffers again from the decoded sounds, sets the listener and starts every voice that would
// still be playing, where it would be by now. Meanwhile every call goes on as before: the
// voices are kept as records.
// DeviceWatch holds the device through its loss and return, SynthStream the synthesizer and
// its stream; the voices and the thread's work for them are in mixer_voices.cpp.
//
// Coordinates come in the music engine's left-handed frame (x right, y up, z forward) and
// are mirrored in z for OpenAL's right-handed one, so that the scene's own coordinates, passed
// unchanged, come out on the side of the listener where they are seen.

#include "audio/tonalink/com_types.h"
#include "audio/tonalink_openal/device_watch.h"
#include "audio/tonalink_openal/sound_data.h"
#include "audio/tonalink_openal/synth_stream.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tonalink_openal {

class Mixer {
public:
    using Clock = std::chrono::steady_clock;

    // Nothing when no output device opens.
    [[nodiscard]] static std::shared_ptr<Mixer> Create();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The device reported itself lost and has not been opened again yet.
    [[nodiscard]] bool DeviceLost();

    // Performances, by id.
    [[nodiscard]] int AddPerformance();
    void RemovePerformance(int performance);
    void SetMasterVolume(int performance, long hundredthsOfDecibel);
    [[nodiscard]] long MasterVolume(int performance);
    void SetMasterTempo(int performance, float factor);
    [[nodiscard]] float MasterTempo(int performance);
    // Time since the performance began, in 100-nanosecond units.
    [[nodiscard]] tonalink::REFERENCE_TIME Now(int performance);

    // Audio paths, by id; a 3D path owns one mono 3D buffer that its voices go through.
    [[nodiscard]] int AddPath(int performance, bool is3D, bool active);
    void RemovePath(int path);
    void SetPathActive(int path, bool active);
    [[nodiscard]] bool PathIsActive(int path);
    [[nodiscard]] bool PathIs3D(int path);
    [[nodiscard]] int PathPerformance(int path);
    void SetPathVolume(int path, long hundredthsOfDecibel, std::uint32_t fadeMilliseconds);

    // The 3D buffer of a path. A deferred change waits for CommitDeferred.
    [[nodiscard]] tonalink::DS3DBUFFER Buffer3D(int path);
    void Change3DBuffer(int path, const std::function<void(tonalink::DS3DBUFFER&)>& change, bool deferred);

    // The listener of the output.
    [[nodiscard]] tonalink::DS3DLISTENER Listener();
    void ChangeListener(const std::function<void(tonalink::DS3DLISTENER&)>& change, bool deferred);
    void CommitDeferred();

    // The synthesizer with its soundfont, loaded on first use (the first play of music), outside
    // the mixer's lock; false when there is no soundfont to load, which is said once on
    // standard error.
    [[nodiscard]] bool EnsureSynth();
    // Starts the synthesizer here and now, then screens the soundfont on a thread of its own:
    // start-up goes on meanwhile. The instruments a MIDI file plays load with the soundfont.
    void PrepareInstrumentsInBackground(const SoundData& midi);
    void SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Readies a decoded sound for playing and lets its decoded copy go.
    void Upload(SoundData& sound);

    // Starts a voice of the sound on the path, played 1 + repeats times (0xFFFFFFFF: for ever),
    // from startSeconds in. key groups the voices of one segment. Returns the voice id, 0 on failure.
    [[nodiscard]] int Play(int path, const std::shared_ptr<SoundData>& sound, std::uint32_t repeats,
                           double startSeconds, std::uintptr_t key);
    // Stops every voice of key on the performance (key 0: every voice of the performance).
    void StopKey(int performance, std::uintptr_t key);
    void StopVoice(int voice);
    void StopPath(int path);
    [[nodiscard]] bool KeyIsPlaying(int performance, std::uintptr_t key);
    [[nodiscard]] bool VoiceIsPlaying(int voice);
    // How far the voice has played into its sound, in seconds.
    [[nodiscard]] double VoicePosition(int voice);

private:
    // What an output holds ahead of the speaker: the server's stream or the library's periods.
    static constexpr auto kOutputHolds = std::chrono::milliseconds(90);

    struct Performance {
        long masterVolume = 0;  // hundredths of a decibel
        float tempo = 1.0f;
        Clock::time_point started;
    };
    struct Path {
        int performance = 0;
        bool is3D = false;
        bool active = true;
        tonalink::DS3DBUFFER buffer;
        float volume = 0.0f;  // hundredths of a decibel, as heard now
        float fadeFrom = 0.0f;
        float fadeTo = 0.0f;
        Clock::time_point fadeStart;
        std::chrono::milliseconds fadeLength{0};
    };
    // A source whose voice was stopped, ramped down before it goes: a stop cut in mid-wave
    // would click.
    struct Fade {
        ALuint source = 0;
        float gain = 0.0f;  // when it was stopped
        Clock::time_point started;
    };
    struct Voice {
        int path = 0;
        std::uintptr_t key = 0;
        std::shared_ptr<SoundData> sound;
        ALuint source = 0;  // 0 for a MIDI voice, which plays through the synthesizer's stream,
                            // and while the device is lost
        int midiPlayer = 0;
        std::uint32_t plays = 0;       // of a sound: 0 for ever, else 1 + repeats
        std::uint32_t queuedLeft = 0;  // plays still to queue for a counted repeat
        double startSeconds = 0.0;
        Clock::time_point started;
    };

    explicit Mixer(std::unique_ptr<DeviceWatch> output);
    void StartThread();
    void Run();
    void Tick();
    void ApplyPath(int pathId);
    void ApplySource(ALuint source, const Path& path);
    void ApplyListener();
    void FinishVoice(std::map<int, Voice>::iterator voice);
    // Ramps the fading sources and the stream's fade on, and lets go of the finished ones.
    void RampFades(Clock::time_point now);
    [[nodiscard]] bool Fading() const { return !m_fades.empty() || m_stream.Fading(); }
    // Something plays, or ramps down: the thread has work every tick.
    [[nodiscard]] bool Busy() const { return !m_voices.empty() || Fading(); }
    // With nothing to play the thread sleeps until a play wakes it, once the output has
    // played out what it holds; the output rests meanwhile.
    void Rest(std::unique_lock<std::mutex>& lock);
    void DropFades();
    // Gives a voice of a sound its source, playing from seconds into its plays.
    [[nodiscard]] bool StartSource(Voice& voice, const Path& path, double seconds);
    // Where a voice of a sound is by its clock, in seconds from its first play's start.
    [[nodiscard]] static double ElapsedSeconds(const Voice& voice, Clock::time_point now);
    void LoseDevice();
    void EndVoicesDueWhileLost(Clock::time_point now);
    void TryReopen(std::unique_lock<std::mutex>& lock);
    // Starts again every voice of a sound that would still be playing, where it would be by now.
    void RestartVoices(Clock::time_point now);
    [[nodiscard]] bool MusicPlaying() const;
    void SilenceMusic();
    [[nodiscard]] float PathGain(const Path& path) const;

    // What read takes from the entry with the id (a member, or a function of the entry), or the
    // fallback when there is no such entry.
    template <typename Entry, typename Value, typename Read>
    [[nodiscard]] static Value ValueOr(const std::map<int, Entry>& entries, int id, Value fallback, Read read) {
        auto found = entries.find(id);
        return found == entries.end() ? fallback : static_cast<Value>(std::invoke(read, found->second));
    }

    std::mutex m_mutex;
    std::unique_ptr<DeviceWatch> m_output;  // never null
    SynthStream m_stream;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;

    std::map<int, Performance> m_performances;
    std::map<int, Path> m_paths;
    std::map<int, Voice> m_voices;
    std::vector<Fade> m_fades;
    Clock::time_point m_lastFadeEnd;  // when the last fade ended, or never
    Clock::time_point m_quietSince;   // since when nothing plays, or never while something does
    bool m_resting = false;           // the output rests
    tonalink::DS3DLISTENER m_listener;
    std::vector<std::function<void()>> m_deferred;
    int m_nextId = 1;
};

}  // namespace tonalink_openal
