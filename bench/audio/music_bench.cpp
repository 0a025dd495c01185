// The music on its own: the whole piece rendered offline through the backend's synthesizer,
// set up as the program sets it up (to compare two builds byte for byte), and the time from the
// Music on command to its first note at the output.
//
//   music_bench render <file>     the piece once through, mono 32-bit float at 44.1 kHz
//   music_bench first-note [cold] the soundscape started as at start-up, then after 1.5 s what
//                                 Music on does; prints how long the call took and when the
//                                 first note reached OpenAL Soft's wave output. With cold, the
//                                 soundfont's pages are dropped from the page cache first.

#include "audio/soundscape.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/midi_synth.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;          // frames per second, as the program's output opens
constexpr int kBlock = 1024;          // frames, as the music's stream renders them
constexpr long kMusicVolume = -1000;  // hundredths of a decibel, as the scene sets it

int Render(const char* out) {
    const auto midi = platform::FindResource("MIDI", kMusicIsland);
    if (!midi) return 1;
    auto summary = tonalink_openal::ReadMidiFileSummary(*midi);
    auto synth = tonalink_openal::MidiSynth::Create(kRate);
    if (!summary || !synth) return 1;
    // As the program loads it: with the instruments the piece asks for, where the backend takes them.
    const auto load = [&](auto& fluid) {
        if constexpr (requires { fluid.LoadSoundfont(tonalink_openal::FindSoundfont(), summary->programs); }) {
            return fluid.LoadSoundfont(tonalink_openal::FindSoundfont(), summary->programs);
        } else {
            return fluid.LoadSoundfont(tonalink_openal::FindSoundfont());
        }
    };
    if (const std::string problem = load(*synth); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    synth->PrepareInstruments(summary->programs);
    if (synth->StartPlayer(*midi, 1, 1.0) == 0) return 1;
    std::vector<float> all;
    std::vector<float> block(kBlock);
    // The piece and the last notes' release: rendering goes on for 3 s after the player ends.
    int tail = 3 * kRate / kBlock;
    while (tail > 0) {
        synth->Render(block);
        all.insert(all.end(), block.begin(), block.end());
        if (!synth->AnyPlaying()) --tail;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(float)));
    std::printf("frames %zu (%.1f s)\n", all.size(), static_cast<double>(all.size()) / kRate);
    return 0;
}

// The data of the wave backend's file: interleaved stereo 32-bit float frames from byte `data`.
std::vector<float> ReadFrames(const std::string& path, std::size_t* data) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = bytes.find("data");
    *data = at == std::string::npos ? bytes.size() : at + 8;
    std::vector<float> samples((bytes.size() - *data) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + *data, samples.size() * sizeof(float));
    return samples;
}

int FirstNote(bool cold) {
    const std::string dir = std::filesystem::temp_directory_path() / ("music-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string wave = dir + "/mix.wav";
    std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers=wave\nfrequency=" << kRate
                                        << "\nchannels=stereo\nsample-type=float32\nhrtf=false\n[wave]\nfile=" << wave
                                        << "\n";
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
    if (cold) {
        const tonalink_openal::SoundfontSearch search = tonalink_openal::FindSoundfont();
        const int fd = open(search.found.c_str(), O_RDONLY);
        if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        if (fd >= 0) close(fd);
    }
    tonalink_openal::InstallPlatform();
    double callMs = 0.0;
    std::size_t before = 0;
    {
        CSoundscape scape;
        scape.Initialize(nullptr);
        // Start-up is over and nothing plays: the output writes silence.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        before = std::filesystem::file_size(wave);
        const auto command = Clock::now();
        scape.SetVolume(SoundSlot::Music, kMusicVolume);
        scape.SetRepeats(SoundSlot::Music, kRepeatForever);
        scape.Play(SoundSlot::Music, kPlayControl);
        callMs = std::chrono::duration<double, std::milli>(Clock::now() - command).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    std::size_t data = 0;
    const std::vector<float> samples = ReadFrames(wave, &data);
    std::filesystem::remove_all(dir);
    const std::size_t from = (before - data) / sizeof(float) / 2;  // the frame written when the command came
    for (std::size_t frame = from; frame < samples.size() / 2; ++frame) {
        if (std::fabs(samples[2 * frame]) > 1e-4f || std::fabs(samples[2 * frame + 1]) > 1e-4f) {
            std::printf("call_ms %.1f first_note_ms %.1f\n", callMs,
                        1000.0 * static_cast<double>(frame - from) / kRate);
            return 0;
        }
    }
    std::printf("call_ms %.1f first_note_ms none\n", callMs);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "render") == 0) return Render(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "first-note") == 0) {
        return FirstNote(argc >= 3 && std::strcmp(argv[2], "cold") == 0);
    }
    std::fprintf(stderr, "usage: music_bench render <file> | first-note [cold]\n");
    return 2;
}
