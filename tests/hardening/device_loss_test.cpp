// The audio output going away while the viewer runs: the soundscape goes on taking every call
// the frame makes, failing at most with the library's own exception (which the frame ignores),
// and is silent from then on. The device is lost through OpenAL Soft's wave-file backend
// (device_loss_shim.c, linked in, makes its writes fail on cue).

#include <AL/alc.h>
#include <AL/alext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/soundscape.h"
#include "audio/tonalink_openal/install.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr DWORD kSecondary = 128;  // DMUS_SEGF_SECONDARY
constexpr DWORD kForever = 0xFFFFFFFFu;

fs::path WorkDir() {
    const char* artifacts = std::getenv("PALMCREST_ARTIFACTS");
    fs::path dir = artifacts != nullptr && *artifacts != '\0' ? fs::path(artifacts) / "hardening" : "/tmp/palmcrest-hardening";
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
    call([&] { scape.UpdateListener(2); });
    if (frame % 7 == 0) {
        call([&] { scape.SetSourcePosition(frame % 2, x, 20.0f, -x); });
        call([&] { scape.Play(frame % 2, kSecondary, true); });
    }
    if (frame % 25 == 0) {
        call([&] { scape.SetVolume(4, -500); });
        call([&] { scape.Play(4, kSecondary, false); });
    }
    if (frame % 40 == 0) call([&] { scape.Stop(5, false); });  // music off and on again
    if (frame % 40 == 20) call([&] { scape.Play(5, kSecondary, false); });
    if (frame % 60 == 0) call([&] { scape.Stop(2, true); });  // the raft hidden and shown
    if (frame % 60 == 30) call([&] { scape.Play(2, kSecondary, true); });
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
    scape->SetRepeats(5, kForever);
    scape->SetRepeats(3, kForever);
    scape->SetRepeats(2, kForever);
    scape->Play(3, kSecondary, false);
    scape->Play(5, kSecondary, false);
    scape->Play(2, kSecondary, true);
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

}  // namespace
