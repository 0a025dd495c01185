// The audio output going away while the viewer runs: the soundscape goes on taking every call
// the frame makes, failing at most with the library's own exception (which the frame ignores),
// and is silent until the device comes back; then every sound still due plays on where it
// would be. The device is lost through OpenAL Soft's wave-file backend (device_loss_shim.c,
// linked in, makes its writes fail on cue and writes each device opened again to a file of
// its own).

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/soundscape.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resources.h"
#include "tests/audio_openal/wave_capture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A gull's cry slot, either of the two.
SoundSlot Cry(int frame) { return frame % 2 == 0 ? SoundSlot::GullCry : SoundSlot::GullLaugh; }

fs::path WorkDir() {
    const char* artifacts = std::getenv("PALMCREST_ARTIFACTS");
    fs::path dir =
        artifacts != nullptr && *artifacts != '\0' ? fs::path(artifacts) / "hardening" : "/tmp/palmcrest-hardening";
    dir /= "device-loss-" + std::to_string(getpid());
    fs::create_directories(dir);
    return dir;
}

bool DeviceConnected() {
    ALCcontext* context = alcGetCurrentContext();
    if (context == nullptr) return false;
    ALCint connected = 1;
    alcGetIntegerv(alcGetContextsDevice(context), ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

// One frame's audio calls, as the scene makes them, each failure ignored as the frame does.
int FrameCalls(CSoundscape& scape, int frame) {
    int ignored = 0;
    const auto call = [&](auto&& operation) {
        try {
            operation();
        } catch (const tonalink::CDMusicException&) {
            ++ignored;
        }
    };
    const float x = static_cast<float>(frame % 200) - 100.0f;
    call([&] { scape.SetListenerPosition(x, 10.0f, 30.0f); });
    call([&] { scape.SetListenerOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f); });
    call([&] { scape.UpdateListener(SoundSlot::Raft); });
    if (frame % 7 == 0) {
        call([&] { scape.SetSourcePosition(Cry(frame), x, 20.0f, -x); });
        call([&] { scape.Play(Cry(frame), kPlaySecondary); });
    }
    if (frame % 25 == 0) {
        call([&] { scape.SetVolume(SoundSlot::Waves, -500); });
        call([&] { scape.Play(SoundSlot::Waves, kPlaySecondary); });
    }
    if (frame % 40 == 0) call([&] { scape.Stop(SoundSlot::Music); });  // music off and on again
    if (frame % 40 == 20) call([&] { scape.Play(SoundSlot::Music, kPlaySecondary); });
    if (frame % 60 == 0) call([&] { scape.Stop(SoundSlot::Raft); });  // the raft hidden and shown
    if (frame % 60 == 30) call([&] { scape.Play(SoundSlot::Raft, kPlaySecondary); });
    return ignored;
}

TEST(DeviceLoss, TheSoundscapeGoesOnSilentlyWhenTheOutputDisappears) {
    const fs::path dir = WorkDir();
    const fs::path wave = dir / "output.wav";
    const fs::path trigger = dir / "lose-device";
    const fs::path config = dir / "alsoft.conf";
    std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=" << wave.string()
                          << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    setenv("PALMCREST_WAVE_FILE", wave.c_str(), 1);
    setenv("PALMCREST_LOSE_DEVICE_WHEN", trigger.c_str(), 1);

    tonalink_openal::InstallPlatform();
    auto scape = std::make_unique<CSoundscape>();
    ASSERT_NO_THROW(scape->Initialize(nullptr));
    scape->SetRepeats(SoundSlot::Music, kRepeatForever);
    scape->SetRepeats(SoundSlot::Sky, kRepeatForever);
    scape->SetRepeats(SoundSlot::Raft, kRepeatForever);
    scape->Play(SoundSlot::Sky, kPlaySecondary);
    scape->Play(SoundSlot::Music, kPlaySecondary);
    scape->Play(SoundSlot::Raft, kPlaySecondary);
    int frame = 0;
    for (; frame < 20; ++frame) {
        EXPECT_EQ(FrameCalls(*scape, frame), 0) << "frame " << frame;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(DeviceConnected());
    ASSERT_GT(SizeOf(wave), 1000u) << "the output was never written";

    std::ofstream(trigger) << "now\n";
    for (int wait = 0; wait < 500 && DeviceConnected(); ++wait) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(DeviceConnected()) << "the output did not go away";

    // A few seconds of frames without a device: nothing but the library's exception escapes.
    std::this_thread::sleep_for(100ms);
    const std::uintmax_t silentFrom = SizeOf(wave);
    for (const int end = frame + 150; frame < end; ++frame) {
        FrameCalls(*scape, frame);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(SizeOf(wave), silentFrom) << "something was still written after the device went away";

    // Shutting down without a device ends, and releases everything.
    scape.reset();
    fs::remove_all(dir);
}

// ---- the device back ------------------------------------------------------------------

using audio_test::SkySound;
using audio_test::WaveCapture;

// The soundscape playing into the wave backend's captures: the first device's file, then
// "<file>.2" for the device opened again after the first loss, and so on.
class DeviceReturn : public ::testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override {
        m_wave = WaveCapture::Path();
        m_trigger = m_wave + ".lost";
        fs::remove(m_trigger);
        setenv("PALMCREST_WAVE_FILE", m_wave.c_str(), 1);
        setenv("PALMCREST_LOSE_DEVICE_WHEN", m_trigger.c_str(), 1);
        tonalink_openal::InstallPlatform();
        m_begin = Clock::now();
        m_scape = std::make_unique<CSoundscape>();
        ASSERT_NO_THROW(m_scape->Initialize(nullptr));
    }
    void TearDown() override {
        m_scape.reset();
        fs::remove(m_trigger);
    }

    [[nodiscard]] double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_begin).count(); }
    static void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    [[nodiscard]] std::string Capture(int device) const {
        return device == 1 ? m_wave : m_wave + "." + std::to_string(device);
    }

    // The sky's and the raft's loops and the music, as the program starts them.
    void PlayLoopsAndMusic() {
        CSoundscape& scape = *m_scape;
        scape.SetRepeats(SoundSlot::Sky, kRepeatForever);
        scape.Play(SoundSlot::Sky, kPlaySecondary);
        scape.SetRepeats(SoundSlot::Raft, kRepeatForever);
        scape.Play(SoundSlot::Raft, kPlaySecondary);
        scape.SetVolume(SoundSlot::Music, -1000);
        scape.SetRepeats(SoundSlot::Music, kRepeatForever);
        scape.Play(SoundSlot::Music, kPlayControl);
    }
    // The device goes away; returns once the backend has noticed.
    void Lose() {
        std::ofstream(m_trigger) << "now\n";
        for (int wait = 0; wait < 500 && DeviceConnected(); ++wait) std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(DeviceConnected()) << "the output did not go away";
    }
    // The device comes back; returns once the mixer has opened it (its capture exists), or
    // fails after 3 s: it tries once a second.
    void Return(int device) {
        fs::remove(m_trigger);
        const double returned = Elapsed();
        while (!fs::exists(Capture(device)) && Elapsed() < returned + 3.0) Wait(0.01);
        ASSERT_TRUE(fs::exists(Capture(device))) << "the device was not opened again";
    }
    // Ends the soundscape, which closes the device (the last of its steps) and completes its
    // capture; the moment it is done.
    double Finish() {
        m_scape.reset();
        return Elapsed();
    }

    std::string m_wave;
    std::string m_trigger;
    Clock::time_point m_begin;
    std::unique_ptr<CSoundscape> m_scape;
};

TEST_F(DeviceReturn, TheSkyLoopComesBackWhereItWouldBeAtItsLevelWithoutAGap) {
    const std::vector<float> sky = SkySound();
    ASSERT_FALSE(sky.empty());
    const double loop = static_cast<double>(sky.size()) / WaveCapture::kRate;  // 7.2 s
    CSoundscape& scape = *m_scape;
    scape.SetRepeats(SoundSlot::Sky, kRepeatForever);
    scape.SetVolume(SoundSlot::Sky, 0);
    scape.Play(SoundSlot::Sky, kPlaySecondary);
    const double played = Elapsed();
    Wait(2.0);
    ASSERT_NO_FATAL_FAILURE(Lose());
    Wait(0.2);
    const std::uintmax_t silentFrom = SizeOf(Capture(1));
    // Back when the loop nears its end, so that the capture after the return holds its wrap.
    Wait(played + 5.0 - Elapsed());
    EXPECT_EQ(SizeOf(Capture(1)), silentFrom) << "something was written after the device went away";
    EXPECT_FALSE(fs::exists(Capture(2))) << "a device opened while the output was away";
    const double returned = Elapsed();
    ASSERT_NO_FATAL_FAILURE(Return(2));
    Wait(3.0);
    const double finished = Finish();

    const audio_test::StereoSignal before = audio_test::ReadCapture(Capture(1));
    const audio_test::StereoSignal after = audio_test::ReadCapture(Capture(2));
    const audio_test::Remainder first = audio_test::Subtract(before, sky, played, played + 0.1, played + 1.8);
    ASSERT_GT(first.gain, 0.1) << "the sky is not heard before the loss";
    // The second capture began when its device opened: its length tells when, give or take the
    // last milliseconds of the shut-down. The loop, turned to the phase it would have 0.5 s in, is
    // then what plays from about 0.5 s on.
    const double length = static_cast<double>(after.Frames()) / WaveCapture::kRate;
    const double opened = finished - length;
    const double onset = after.Onset(-60.0);
    ASSERT_GE(onset, 0.0) << "nothing is heard after the return";
    const auto turn =
        static_cast<std::size_t>(std::fmod(opened + 0.5 - played, loop) * WaveCapture::kRate) % sky.size();
    std::vector<float> turned(sky.size());
    for (std::size_t i = 0; i < sky.size(); ++i) turned[i] = sky[(i + turn) % sky.size()];
    const audio_test::Remainder second = audio_test::Subtract(after, turned, 0.55, 0.7, 2.0);
    const double wrap = second.start + static_cast<double>(sky.size() - turn) / WaveCapture::kRate;
    const double levelChange = 20.0 * std::log10(std::max(1e-6, second.gain) / first.gain);
    std::printf(
        "opened %.2f s after the return, heard %.3f s after opening; loop phase off by %.3f s; "
        "level %+.2f dB; remainder %.1f dB (wrap at %.2f s of %.2f s)\n",
        opened - returned, onset, second.start - 0.5, levelChange, second.LevelDb(second.start + 0.05, length - 0.2),
        wrap, length);
    EXPECT_LE(opened + onset - returned, 2.0) << "the sky is back late";
    EXPECT_NEAR(levelChange, 0.0, 1.0) << "the sky is back at another level";
    EXPECT_NEAR(second.start, 0.5, 0.1) << "the sky is not back where it would be";
    // Sample by sample, across the wrap: a gap, a click or a restart would remain.
    EXPECT_GT(wrap, second.start + 0.1);
    EXPECT_LT(wrap, length - 0.3) << "the capture after the return holds no wrap of the loop";
    EXPECT_LT(second.LevelDb(std::max(second.start, onset) + 0.05, length - 0.2), -80.0);
}

TEST_F(DeviceReturn, MusicOnBeforeTheLossIsHeardAfterAndSoundOffWhileLostStaysOff) {
    CSoundscape& scape = *m_scape;
    PlayLoopsAndMusic();
    Wait(1.5);
    ASSERT_NO_FATAL_FAILURE(Lose());
    // Sound off, as the menu does it: every call succeeds without a device.
    EXPECT_TRUE(scape.Stop(SoundSlot::Waves));
    EXPECT_TRUE(scape.Stop(SoundSlot::Sky));
    EXPECT_TRUE(scape.Stop(SoundSlot::Raft));
    Wait(0.3);
    ASSERT_NO_FATAL_FAILURE(Return(2));
    const double opened = Elapsed();
    Wait(2.5);
    EXPECT_TRUE(scape.Stop(SoundSlot::Music));
    const double musicOff = Elapsed();
    Wait(1.0);
    const double finished = Finish();

    const audio_test::StereoSignal after = audio_test::ReadCapture(Capture(2));
    const double length = static_cast<double>(after.Frames()) / WaveCapture::kRate;
    // Times in the capture: its length tells when it began (a little late, by the last of the
    // shut-down), and every window keeps clear of that.
    const double began = finished - length;
    const double music = after.LevelDb(opened - began + 0.5, musicOff - began - 0.1);
    const double rest = after.LevelDb(musicOff - began + 0.3, length - 0.2);
    std::printf("after the return: music %.1f dB, after music off %.1f dB\n", music, rest);
    EXPECT_GT(music, -50.0) << "the music is not heard after the return";
    EXPECT_LT(rest, -120.0) << "a sound switched off while the device was away plays again";
}

// How many sources and buffers the current context's device holds: OpenAL Soft numbers them
// from 1 up.
std::pair<int, int> OpenAlObjects() {
    int sources = 0;
    int buffers = 0;
    for (ALuint id = 1; id <= 4096; ++id) {
        sources += alIsSource(id) == AL_TRUE ? 1 : 0;
        buffers += alIsBuffer(id) == AL_TRUE ? 1 : 0;
    }
    return {sources, buffers};
}

// Under AddressSanitizer freed memory waits in its quarantine, so the resident size says
// nothing of what is held; LeakSanitizer looks for leaks there instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeTellsWhatIsHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeTellsWhatIsHeld = false;
#else
constexpr bool kResidentSizeTellsWhatIsHeld = true;
#endif
#else
constexpr bool kResidentSizeTellsWhatIsHeld = true;
#endif

long ResidentKilobytes() {
    malloc_trim(0);  // what the allocator keeps free is not held
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(DeviceReturn, TenLossesAndReturnsHoldNoMoreThanOne) {
    CSoundscape& scape = *m_scape;
    PlayLoopsAndMusic();
    Wait(0.5);
    std::pair<int, int> afterOne;
    // What a device holds comes and goes with it (some 8 MB, resident after one opening and
    // not after the next): a leak raises the least of the last three returns above the least
    // of the first three.
    std::vector<long> resident;
    for (int device = 2; device <= 11; ++device) {
        ASSERT_NO_FATAL_FAILURE(Lose()) << "loss " << device - 1;
        // The listener's calls of a few frames meanwhile (frames that start and stop nothing).
        for (int frame = 1; frame <= 5; ++frame) {
            FrameCalls(scape, frame);
            Wait(0.01);
        }
        ASSERT_NO_FATAL_FAILURE(Return(device)) << "return " << device - 1;
        Wait(0.3);
        if (device == 2) afterOne = OpenAlObjects();
        resident.push_back(ResidentKilobytes());
    }
    const auto afterTen = OpenAlObjects();
    const long first = *std::min_element(resident.begin(), resident.begin() + 3);
    const long last = *std::min_element(resident.end() - 3, resident.end());
    std::printf(
        "after one return: %d sources, %d buffers; after ten: %d, %d; resident %ld kB over the first "
        "three returns, %ld kB over the last three\n",
        afterOne.first, afterOne.second, afterTen.first, afterTen.second, first, last);
    EXPECT_GT(afterOne.first, 0);
    EXPECT_EQ(afterTen, afterOne);
    if (kResidentSizeTellsWhatIsHeld) {
        EXPECT_LT(last - first, 256) << "the returns hold on to memory";
    }
    // The sky still sounds after the tenth return: with the raft and the music stopped, it is
    // what the last capture holds at its end.
    scape.Stop(SoundSlot::Raft);
    scape.Stop(SoundSlot::Music);
    const double stopped = Elapsed();
    Wait(1.5);
    const double finished = Finish();
    const audio_test::StereoSignal tenth = audio_test::ReadCapture(Capture(11));
    const double began = finished - static_cast<double>(tenth.Frames()) / WaveCapture::kRate;
    const double sky = tenth.LevelDb(stopped - began + 0.5, finished - began - 0.2);
    std::printf("the sky after ten returns: %.1f dB\n", sky);
    EXPECT_GT(sky, -60.0) << "the sky is not heard after ten returns";
}

}  // namespace
