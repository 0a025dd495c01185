#pragma once
// The program's sounds and music, each made by its own synthesis routine.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/gen_sounds/dsp.h"

namespace gen_sounds {

inline constexpr int kEffectRate = 44100;  // Hz: the cries, the raft and the sky
inline constexpr int kWaveRate = 16000;    // Hz: the breaking wave

// Lengths in samples. A GSM 6.10 block holds 320 samples and libsndfile pads an odd number
// of blocks with one more, so each loop is an even number of whole blocks: then decoding
// gives back exactly the loop and no padding silence is heard at the seam.
inline constexpr std::size_t kLongCryLength = 34839;    // 0.79 s
inline constexpr std::size_t kLaughCryLength = 31752;   // 0.72 s
inline constexpr std::size_t kRaftLoopLength = 476160;  // 1488 blocks, 10.797 s
inline constexpr std::size_t kSkyLoopLength = 317440;   // 992 blocks, 7.198 s
inline constexpr std::size_t kWaveLength = 134400;      // 8.4 s at 16 kHz

// A gull's long "kee-yow" with a short "kek" after it.
[[nodiscard]] Signal MakeLongGullCry();
// A gull's laughing "ha-ha-ha", three falling notes.
[[nodiscard]] Signal MakeLaughingGullCry();
// Water lapping against the raft's logs, with the odd creak of its lashings; loops.
[[nodiscard]] Signal MakeRaftLoop();
// Wind over the island and distant surf; loops.
[[nodiscard]] Signal MakeSkyAmbience();
// One wave that builds, breaks and washes out.
[[nodiscard]] Signal MakeBreakingWave();
// The island's music: a Standard MIDI File that loops.
[[nodiscard]] std::vector<std::uint8_t> MakeIslandMusic();

}  // namespace gen_sounds
