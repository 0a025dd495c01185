// What the audio costs the program: start-up time (device, soundfont, the six decodes, the
// whole soundscape), resident memory with and without it, and the processor share of the audio
// threads while the ambience, the raft, the gulls and the music play. Each measurement runs in
// a child process of its own, so that one does not warm or bloat the other; the output is one
// table. OpenAL Soft's null backend stands in for the sound card (it mixes as a real one would).
//
//   audio_startup_bench [seconds of playback, default 10] [the program, to measure it whole]
//
// With the program given (and a display), it also runs for that long on the null backend and
// its peak resident memory is reported beside the rest.

#include "audio/soundscape.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// A field of /proc/self/status in kibibytes (VmRSS, VmHWM).
long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    }
    return -1;
}

// Processor time of each thread of this process, by name, in seconds.
std::map<std::string, double> ThreadTimes() {
    std::map<std::string, double> times;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double user = 0.0;
        double system = 0.0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) user = std::atof(field.c_str());
            if (i == 15) system = std::atof(field.c_str());
        }
        times[name] += (user + system) / ticks;
    }
    return times;
}

// The process without audio: what the program's own start-up holds.
int Without() {
    std::printf("peak_rss_kib %ld\n", StatusKib("VmHWM"));
    return 0;
}

int With(double playSeconds) {
    tonalink_openal::InstallPlatform();
    auto begin = Clock::now();
    {
        CSoundscape scape;
        scape.Initialize(nullptr);
        std::printf("soundscape_ms %.2f\n", Milliseconds(begin));
        std::printf("startup_rss_kib %ld\n", StatusKib("VmRSS"));

        // What the program plays at once, from the start view, with the music on.
        scape.SetListenerPosition(0.0f, 47.0f, 0.0f);
        scape.SetListenerOrientation(-1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
        scape.SetRepeats(SoundSlot::Sky, kRepeatForever);
        scape.Play(SoundSlot::Sky, kPlaySecondary);
        scape.SetRepeats(SoundSlot::Raft, kRepeatForever);
        scape.SetMinDistance(SoundSlot::Raft, 5.0f);
        scape.SetSourcePosition(SoundSlot::Raft, 32.0f, 19.0f, 50.0f);
        scape.Play(SoundSlot::Raft, kPlaySecondary);
        scape.SetVolume(SoundSlot::Music, -1000);
        scape.SetRepeats(SoundSlot::Music, kRepeatForever);
        scape.Play(SoundSlot::Music, kPlayControl);
        const auto before = ThreadTimes();
        const auto playing = Clock::now();
        int frame = 0;
        while (Milliseconds(playing) < playSeconds * 1000.0) {
            // Each 28 ms frame the raft copies the listener; a gull cries every 40 frames, a
            // wave comes every 294.
            scape.UpdateListener(SoundSlot::Raft);
            if (frame % 40 == 0) {
                const SoundSlot cry = frame % 80 == 0 ? SoundSlot::GullCry : SoundSlot::GullLaugh;
                scape.SetSourcePosition(cry, 20.0f, 60.0f, 20.0f);
                scape.Play(cry, kPlaySecondary);
            }
            if (frame % 294 == 0) {
                scape.SetVolume(SoundSlot::Waves, -2000);
                scape.Play(SoundSlot::Waves, kPlaySecondary);
            }
            ++frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(28));
        }
        const double wall = Milliseconds(playing) / 1000.0;
        const auto after = ThreadTimes();
        for (const auto& [name, seconds] : after) {
            auto earlier = before.find(name);
            const double used = seconds - (earlier == before.end() ? 0.0 : earlier->second);
            std::printf("thread_cpu_percent[%s] %.2f\n", name.c_str(), 100.0 * used / wall);
        }
    }
    std::printf("peak_rss_kib %ld\n", StatusKib("VmHWM"));
    return 0;
}

// The parts one after the other, each with its time and the memory it adds.
int Parts() {
    long rss = StatusKib("VmRSS");
    const auto step = [&rss](const char* name, Clock::time_point begin) {
        std::printf("%s_ms %.2f\n", name, Milliseconds(begin));
        const long now = StatusKib("VmRSS");
        std::printf("%s_kib %ld\n", name, now - rss);
        rss = now;
    };
    auto begin = Clock::now();
    auto mixer = tonalink_openal::Mixer::Create();
    step("device", begin);
    if (!mixer) return 1;
    std::shared_ptr<tonalink_openal::SoundData> music;
    if (const auto midi = platform::FindResource("MIDI", kMusicIsland)) {
        if (auto summary = tonalink_openal::ReadMidiFileSummary(*midi)) {
            music = tonalink_openal::SoundData::FromMidiFile(*midi, std::move(*summary));
        }
    }
    // As the first Music on loads it: the soundfont cut down to the presets the music can reach,
    // with the instruments it selects.
    begin = Clock::now();
    if (music) mixer->PrepareInstrumentsInBackground(*music);
    const bool synth = mixer->EnsureSynth();
    step("soundfont", begin);
    begin = Clock::now();
    if (synth && music) {
        (void)mixer->Play(mixer->AddPath(mixer->AddPerformance(), false, true), music, 0, 0.0, 1);
    }
    step("instruments", begin);
    begin = Clock::now();
    std::vector<std::shared_ptr<tonalink_openal::SoundData>> sounds;
    for (int id : {123, 126, 122, 135, 179}) {
        const auto bytes = platform::FindResource("SOUNDS", id);
        if (!bytes) continue;
        if (auto clip = tonalink_openal::DecodeWave(*bytes))
            sounds.push_back(tonalink_openal::SoundData::FromWave(std::move(*clip)));
    }
    step("decodes", begin);
    begin = Clock::now();
    for (auto& sound : sounds) mixer->Upload(*sound);
    step("uploads", begin);
    return 0;
}

std::map<std::string, std::string> RunChild(const char* mode, const char* seconds) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "audio_startup_bench", mode, seconds, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    std::string key;
    std::string value;
    while (lines >> key && std::getline(lines, value)) values[key] = value.substr(value.find_first_not_of(' '));
    return values;
}

// Peak resident memory of the program after it has run for the seconds given, in KiB.
long ProgramPeakKib(const char* program, double seconds) {
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    long peak = -1;
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    }
    kill(child, SIGTERM);
    int ignored = 0;
    waitpid(child, &ignored, 0);
    return peak;
}

double Number(const std::map<std::string, std::string>& values, const std::string& key) {
    auto found = values.find(key);
    return found == values.end() ? -1.0 : std::atof(found->second.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // The null backend mixes like a sound card but needs none.
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (argc >= 2 && std::strcmp(argv[1], "--without") == 0) return Without();
    if (argc >= 2 && std::strcmp(argv[1], "--with") == 0) return With(argc >= 3 ? std::atof(argv[2]) : 10.0);
    if (argc >= 2 && std::strcmp(argv[1], "--parts") == 0) return Parts();

    const char* seconds = argc >= 2 ? argv[1] : "10";
    const auto without = RunChild("--without", seconds);
    const auto with = RunChild("--with", seconds);
    const auto parts = RunChild("--parts", seconds);
    if (with.find("soundscape_ms") == with.end()) {
        std::fprintf(stderr, "the audio did not start (no device or no soundfont?)\n");
        return 1;
    }
    const double baseKib = Number(without, "peak_rss_kib");
    const double startupKib = Number(with, "startup_rss_kib");
    const double peakKib = Number(with, "peak_rss_kib");
    std::printf("audio start-up (soundscape initialization, main thread)    %8.1f ms   target <= 150 ms\n",
                Number(with, "soundscape_ms"));
    for (const char* part : {"device", "soundfont", "instruments", "decodes", "uploads"}) {
        std::printf("  %-12s %8.1f ms %8.1f MiB\n", part, Number(parts, std::string(part) + "_ms"),
                    Number(parts, std::string(part) + "_kib") / 1024.0);
    }
    std::printf("peak resident memory without audio                          %8.1f MiB\n", baseKib / 1024.0);
    std::printf("resident memory after audio start-up                        %8.1f MiB  (+%.1f MiB)\n",
                startupKib / 1024.0, (startupKib - baseKib) / 1024.0);
    std::printf(
        "peak resident memory with audio, %s s of playback           %8.1f MiB  (+%.1f MiB, target <= 40 MiB)\n",
        seconds, peakKib / 1024.0, (peakKib - baseKib) / 1024.0);
    if (argc >= 3 && std::getenv("DISPLAY") != nullptr) {
        const long program = ProgramPeakKib(argv[2], std::atof(seconds));
        std::printf("peak resident memory of the whole program (null output)     %8.1f MiB\n", program / 1024.0);
    }
    for (const auto& [key, value] : with) {
        if (key.rfind("thread_cpu_percent[", 0) != 0) continue;
        const std::string name = key.substr(19, key.size() - 20);
        std::printf("processor share of thread %-16s during playback      %8s %%%s\n", name.c_str(), value.c_str(),
                    name == "pc-audio-mixer" ? "   target < 5 %" : "");
    }
    return 0;
}
