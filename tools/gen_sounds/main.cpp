// gen_sounds <folder> [--plain <folder>]: writes the program's sounds and music into the
// folder; with --plain, also every sound as 16-bit PCM before its encoding, for comparison.
// The same bytes on every run: the synthesis is seeded and no file carries a time stamp.

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "tools/gen_sounds/sounds.h"
#include "tools/gen_sounds/wave_files.h"
#include "tools/generator_main.h"

namespace {

// Exit code for "this machine cannot make the compressed sounds" (CTest skips on it).
constexpr int kMissingEncoder = 77;
constexpr int kWaveKilobitsPerSecond = 64;

}  // namespace

int main(int argc, char** argv) {
    using namespace gen_sounds;
    const bool plain = argc == 4 && std::string_view(argv[2]) == "--plain";
    return tools::GeneratorMain("gen_sounds", argc == 2 || plain, "<output folder> [--plain <folder>]", [&] {
        if (!CanEncodeGsm() || !CanEncodeMp3()) {
            std::fprintf(stderr, "gen_sounds: this libsndfile cannot write %s\n",
                         CanEncodeGsm() ? "MPEG layer III (it needs LAME)" : "GSM 6.10 in WAVE");
            return kMissingEncoder;
        }
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        const std::filesystem::path plainOut = plain ? argv[3] : "";
        if (plain) std::filesystem::create_directories(plainOut);
        auto write = [&](const char* name, const Signal& signal, int rate, Bytes encoded) {
            WriteFile(out / name, encoded);
            if (plain) WriteFile(plainOut / name, EncodePcm16Wave(signal, rate));
        };
        const Signal longCry = MakeLongGullCry(), laughCry = MakeLaughingGullCry();
        const Signal raft = MakeRaftLoop(), sky = MakeSkyAmbience(), wave = MakeBreakingWave();
        write("gull_cry_long.wav", longCry, kEffectRate, EncodePcm16Wave(longCry, kEffectRate));
        write("gull_cry_laugh.wav", laughCry, kEffectRate, EncodePcm16Wave(laughCry, kEffectRate));
        write("raft_loop.wav", raft, kEffectRate, EncodeGsmWave(raft, kEffectRate));
        write("sky_ambience.wav", sky, kEffectRate, EncodeGsmWave(sky, kEffectRate));
        write("breaking_wave.wav", wave, kWaveRate, EncodeMp3Wave(wave, kWaveRate, kWaveKilobitsPerSecond));
        const std::vector<std::uint8_t> music = MakeIslandMusic();
        WriteFile(out / "island_music.mid", Bytes(music.begin(), music.end()));
        return 0;
    });
}
