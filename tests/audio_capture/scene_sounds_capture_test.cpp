// The scene's own sounds on the real audio backend, heard through OpenAL Soft's wave-file
// backend: a gull's cry in the first frames, the sea's wave in the first frame and again on the
// 178th, and the music, which a second Music on leaves as it was; and the gulls' placement,
// which the audio's own threads leave to its seed. The scene runs in a real OpenGL context,
// paced like the program at 28 ms a frame.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "scene/scene.h"
#include "tests/audio_openal/soundscape_session.h"
#include "tests/audio_openal/wave_capture.h"
#include "tests/scene_core/scripted_input.h"
#include "tests/support/glx_window_test.h"
#include "tests/support/gull_checks.h"

// ---- the C library's generator, watched ---------------------------------------------------
// This process's rand() and srand(), which every library in it calls. While a test holds them,
// a draw from any thread but the holding one waits until that thread seeds the generator, and
// the seeding returns only once those draws are done: the worst case of a loaded machine, where
// a background thread's draws fall between the scene's seeding and its placement of the gulls.
namespace {
struct RandomWatch {
    std::mutex mutex;
    std::condition_variable seeded;
    std::thread::id holder;
    bool holding = false;
    bool seedGiven = false;
    unsigned seed = 0;
    int foreignDraws = 0;           // held draws of other threads
    int holderDrawsBeforeSeed = 0;  // the holding thread's own, before it seeded
    std::chrono::steady_clock::time_point lastForeignDraw;
};
RandomWatch& Watch() {
    static RandomWatch watch;
    return watch;
}
}  // namespace

extern "C" int rand() {
    static const auto real = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "rand"));
    RandomWatch& w = Watch();
    std::unique_lock lock(w.mutex);
    if (w.holding && std::this_thread::get_id() == w.holder) {
        if (!w.seedGiven) ++w.holderDrawsBeforeSeed;
    } else if (w.holding) {
        ++w.foreignDraws;
        w.seeded.wait_for(lock, std::chrono::seconds(5), [&] { return w.seedGiven; });
        w.lastForeignDraw = std::chrono::steady_clock::now();
    }
    return real();
}

extern "C" void srand(unsigned seed) {
    static const auto real = reinterpret_cast<void (*)(unsigned)>(dlsym(RTLD_NEXT, "srand"));
    real(seed);
    RandomWatch& w = Watch();
    std::unique_lock lock(w.mutex);
    if (!w.holding || std::this_thread::get_id() != w.holder || w.seedGiven) return;
    w.seed = seed;
    w.seedGiven = true;
    w.seeded.notify_all();
    // The held draws go on now; the seeding returns once they have been quiet for 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (w.foreignDraws > 0 && std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - w.lastForeignDraw < std::chrono::milliseconds(100)) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.lock();
    }
}

namespace {

using audio_test::SoundscapeSession;
using audio_test::StereoSignal;

constexpr auto kFrame = std::chrono::milliseconds(28);
constexpr double kQuiet = 1.0;  // seconds of silence before the first frame, after the loops stop

// Render indices 0 sky, 2 sea, 4 raft, 6 gulls.
constexpr int kSky = 0;
constexpr int kSea = 2;
constexpr int kRaft = 4;
constexpr int kGulls = 6;

// Level of [from, to) in decibels of full scale, both channels.
double Level(const StereoSignal& mix, double from, double to) { return mix.LevelDb(from, to); }

// The first 10 ms window at or after from whose level exceeds the threshold, in seconds; -1 if none.
double OnsetAfter(const StereoSignal& mix, double from, double thresholdDb) {
    const double end = static_cast<double>(mix.Frames()) / audio_test::WaveCapture::kRate;
    for (double t = from; t + 0.01 <= end; t += 0.01) {
        if (Level(mix, t, t + 0.01) > thresholdDb) return t;
    }
    return -1;
}

// The middle of the loudest 50 ms window of [from, to) in the capture.
double LoudestAt(const StereoSignal& mix, double from, double to) {
    double best = from;
    double bestLevel = -1000;
    for (double t = from; t + 0.05 <= to; t += 0.025) {
        const double level = Level(mix, t, t + 0.05);
        if (level > bestLevel) {
            bestLevel = level;
            best = t + 0.025;
        }
    }
    return best;
}

// Seconds from the start of the wave sound to its loudest 50 ms, from the embedded resource.
double WaveCrest() {
    const auto bytes = platform::FindResource("SOUNDS", kSoundBreakingWave);
    if (!bytes) return -1;
    const auto clip = tonalink_openal::DecodeWave(*bytes);
    if (!clip) return -1;
    const std::size_t window = static_cast<std::size_t>(clip->sampleRate) / 20 * clip->channels;
    const std::size_t step = window / 2;
    double best = -1;
    double bestEnergy = -1;
    for (std::size_t start = 0; start + window <= clip->samples.size(); start += step) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) energy += double(clip->samples[i]) * clip->samples[i];
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = (static_cast<double>(start + window / 2) / clip->channels) / clip->sampleRate;
        }
    }
    return best;
}

class SceneSounds : public GlxWindowTest {
protected:
    // Starts the soundscape and the scene, then hides the listed groups, which stops their loops.
    void Start(std::initializer_list<int> hidden) {
        m_session = std::make_unique<SoundscapeSession>();
        m_scene = std::make_unique<CScene>();
        g_frameCount = 0;
        ASSERT_EQ(m_scene->Init(nullptr, &m_session->Scape(), nullptr, 800, 600), 1);
        for (int index : hidden) m_scene->ToggleElement(index);
        SoundscapeSession::Wait(kQuiet);
    }

    // Renders frames at the program's pace; returns the session time at which each began.
    std::vector<double> Frames(int count) {
        std::vector<double> begun;
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; frame < count; ++frame) {
            begun.push_back(m_session->Elapsed());
            m_scene->RenderFrame();
            next += kFrame;
            std::this_thread::sleep_until(next);
        }
        return begun;
    }

    StereoSignal Finish() {
        m_scene.reset();
        m_session->Finish();
        return audio_test::ReadCapture();
    }

    ScriptedInput m_input;
    std::unique_ptr<SoundscapeSession> m_session;
    std::unique_ptr<CScene> m_scene;
};

// First of the tests: FluidSynth draws from the generator only as the first synthesizer of the
// process starts.
TEST_F(SceneSounds, TheGullsPlacementFollowsItsSeedWithTheAudioRunning) {
    RandomWatch& w = Watch();
    {
        std::lock_guard lock(w.mutex);
        w.holder = std::this_thread::get_id();
        w.holding = true;
        w.seedGiven = false;
        w.foreignDraws = 0;
        w.holderDrawsBeforeSeed = 0;
        w.lastForeignDraw = std::chrono::steady_clock::now();
    }
    m_session = std::make_unique<SoundscapeSession>();
    m_scene = std::make_unique<CScene>();
    ASSERT_EQ(m_scene->Init(nullptr, &m_session->Scape(), nullptr, 800, 600), 1);
    int foreignDraws = 0;
    int startUpDraws = 0;
    unsigned seed = 0;
    {
        std::lock_guard lock(w.mutex);
        w.holding = false;
        ASSERT_TRUE(w.seedGiven) << "the scene did not seed the generator";
        foreignDraws = w.foreignDraws;
        startUpDraws = w.holderDrawsBeforeSeed;
        seed = w.seed;
    }
    std::printf("draws before the seeding: %d on the main thread, %d from other threads\n", startUpDraws, foreignDraws);
    ASSERT_GT(startUpDraws + foreignDraws, 0) << "the synthesizer had started before: this test shows nothing";
    // Without the audio, the placement is the seed's first draws, four to a gull.
    ExpectGullsPlacedFromSeed(*m_scene, seed);
    EXPECT_EQ(foreignDraws, 0) << "the audio's threads drew from the generator after its start-up";
    Finish();
}

TEST_F(SceneSounds, GullCriesInTheFirstFrames) {
    Start({kSky, kSea, kRaft});
    const std::vector<double> begun = Frames(30);
    const StereoSignal mix = Finish();
    const double first = begun.front();
    const double before = Level(mix, first - kQuiet + 0.3, first - 0.02);
    const double onset = OnsetAfter(mix, first - 0.02, -55);
    std::printf("before the first frame %.1f dB; cry at %.3f s, first frame at %.3f s\n", before, onset, first);
    EXPECT_LT(before, -70) << "something plays before the first frame";
    ASSERT_GE(onset, 0) << "no cry";
    EXPECT_LT(onset, begun[6]) << "the cry comes later than the first frames";
}

TEST_F(SceneSounds, WaveInTheFirstFrameAndAgain177FramesLater) {
    const double crest = WaveCrest();
    ASSERT_GT(crest, 0.5) << "the wave sound has no crest to find";
    Start({kSky, kRaft, kGulls});
    const std::vector<double> begun = Frames(360);
    const StereoSignal mix = Finish();
    const double first = begun[0];
    const double again = begun[177];  // the 178th frame
    const double firstCrest = LoudestAt(mix, first, again);
    const double secondCrest = LoudestAt(mix, again, begun.back() + 0.028);
    std::printf("wave crest %.3f s into the sound; frames 1 and 178 at %.3f and %.3f s; crests at %.3f and %.3f s\n",
                crest, first, again, firstCrest, secondCrest);
    EXPECT_LT(Level(mix, first - kQuiet + 0.3, first - 0.02), -70) << "something plays before the first frame";
    EXPECT_NEAR(firstCrest - first, crest, 0.35);
    EXPECT_NEAR(secondCrest - again, crest, 0.35);
}

TEST_F(SceneSounds, MusicOnTwiceSoundsAsMusicOnOnce) {
    // The same stretch of the music, heard after one Music on and after two.
    double level[2] = {};
    for (int commands = 1; commands <= 2; ++commands) {
        m_session = std::make_unique<SoundscapeSession>();
        m_scene = std::make_unique<CScene>();
        ASSERT_EQ(m_scene->Init(nullptr, &m_session->Scape(), nullptr, 800, 600), 1);
        m_scene->ToggleElement(kSky);  // stops the loops that Init started
        m_scene->ToggleElement(kRaft);
        m_scene->EnableMusic(1);
        const double on = m_session->Elapsed();
        SoundscapeSession::Wait(0.4);
        if (commands == 2) m_scene->EnableMusic(1);
        SoundscapeSession::Wait(1.8);
        const StereoSignal mix = Finish();
        level[commands - 1] = Level(mix, on + 0.6, on + 2.0);
    }
    std::printf("the music after one Music on %.1f dB, after two %.1f dB\n", level[0], level[1]);
    ASSERT_GT(level[0], -50) << "no music";
    EXPECT_NEAR(level[1], level[0], 1.0) << "a second copy of the music plays";
}

}  // namespace
