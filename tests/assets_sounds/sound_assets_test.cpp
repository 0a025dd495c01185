// Every sound and the music, read through the program's own resource lookup: the container
// fields, the lengths and rates libsndfile decodes from the embedded bytes, the levels, and
// for the loops, that the end meets the beginning without a click.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "tests/assets_sounds/embedded_wave.h"
#include "tests/assets_sounds/midi_summary.h"

namespace {

using assets_test::Little16;
using assets_test::Little32;

// A table of expected values drives one parameterized test per sound. Each run looks the resource
// up, splits it into chunks, checks the fields that its coding calls for, then decodes the same
// bytes and measures the samples with the two level helpers. The row's loop flag picks the last
// check: a smooth seam or quiet ends. The music has its own test, built on the MIDI summary.
// ASSERT guards what later lines index or dereference; EXPECT lets the remaining checks still
// report.
enum class Coding { Pcm16, Gsm610, Mp3 };

// The tolerance covers the decoded length and the GSM sample count; the PCM data size and the MP3
// sample count must match the rounded length exactly.
struct SoundRow {
    const char* name;
    int id;
    Coding coding;
    int rate;          // Hz
    double seconds;    // decoded length
    double tolerance;  // s
    bool loops;
    double minPeakDb, maxPeakDb;  // dBFS
};

// GSM loops are whole, even numbers of 320-sample blocks, hence a few ms short of the round
// figure: 10.797 s and 7.198 s.
const SoundRow kSounds[] = {
    {"LongGullCry", 123, Coding::Pcm16, 44100, 0.79, 0.0005, false, -4.0, -2.0},
    {"LaughingGullCry", 126, Coding::Pcm16, 44100, 0.72, 0.0005, false, -4.0, -2.0},
    {"RaftLoop", 122, Coding::Gsm610, 44100, 10.8, 0.005, true, -12.0, -4.0},
    {"SkyAmbience", 135, Coding::Gsm610, 44100, 7.2, 0.005, true, -12.0, -4.0},
    {"BreakingWave", 179, Coding::Mp3, 16000, 8.4, 0.005, false, -6.0, -1.0},
};

// Samples widen to int before abs, so -32768 counts as 32768, which is 0 dB. The floor of 1 keeps
// silence at about -90.3 dB instead of taking the logarithm of zero.
double PeakDb(const std::vector<short>& x) {
    int peak = 0;
    for (short s : x) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

// Mean power against full scale squared, hence 10 and not 20 before the logarithm. The caller
// keeps count above zero and from + count within x; the 1e-9 floor makes pure silence a finite
// level.
double RmsDb(const std::vector<short>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(std::max(sum / static_cast<double>(count), 1e-9) / (32768.0 * 32768.0));
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SoundRow's namespace;
// without it a failure would show the row as raw bytes.
void PrintTo(const SoundRow& row, std::ostream* os) { *os << row.name << " (SOUNDS " << row.id << ")"; }

class SoundResource : public testing::TestWithParam<SoundRow> {};

TEST_P(SoundResource, MatchesItsRow) {
    const SoundRow& row = GetParam();
    const auto bytes = platform::FindResource("SOUNDS", row.id);
    ASSERT_TRUE(bytes.has_value()) << "no SOUNDS " << row.id << " in the binary";

    const auto chunks = assets_test::WaveChunks(*bytes);
    ASSERT_TRUE(chunks.has_value()) << "not a well-formed RIFF WAVE";
    ASSERT_TRUE(chunks->contains("fmt ") && chunks->contains("data"));
    const auto fmt = chunks->at("fmt ");
    const auto data = chunks->at("data");
    ASSERT_GE(fmt.size(), 16u);
    const int tag = Little16(fmt, 0);
    EXPECT_EQ(Little16(fmt, 2), 1) << "channels";
    EXPECT_EQ(static_cast<int>(Little32(fmt, 4)), row.rate);
    // Rounded, because a product such as 0.79 * 44100 may fall just under 34839 in binary and a
    // plain cast would drop a frame.
    const auto expectedFrames = static_cast<std::size_t>(std::lround(row.seconds * row.rate));

    switch (row.coding) {
        case Coding::Pcm16:
            EXPECT_EQ(tag, 1);
            EXPECT_EQ(Little16(fmt, 12), 2) << "block align";
            EXPECT_EQ(Little16(fmt, 14), 16) << "bits per sample";
            EXPECT_EQ(Little32(fmt, 8), static_cast<std::uint32_t>(row.rate) * 2) << "bytes per second";
            EXPECT_EQ(data.size(), 2 * expectedFrames);
            // The 44 bytes are 12 of RIFF header, 8 + 16 of fmt chunk and 8 of data chunk header.
            EXPECT_EQ(bytes->size(), 44 + data.size()) << "a PCM file with nothing but fmt and data";
            break;
        case Coding::Gsm610: {
            EXPECT_EQ(tag, 0x31);
            ASSERT_EQ(fmt.size(), 20u);
            EXPECT_EQ(Little16(fmt, 12), 65) << "block align: two GSM frames";
            EXPECT_EQ(Little16(fmt, 18), 320) << "samples per block";
            ASSERT_TRUE(chunks->contains("fact"));
            const std::uint32_t samples = Little32(chunks->at("fact"), 0);
            EXPECT_NEAR(samples / static_cast<double>(row.rate), row.seconds, row.tolerance);
            // For RaftLoop 10.8 s would be 476280 samples; the nearest multiple of 640 is 476160,
            // or 10.797 s, the only one within the tolerance.
            EXPECT_EQ(samples % 640, 0u) << "an even number of whole blocks, so decoding adds no padding";
            // Multiplying first keeps the division exact: 476160 samples are 1488 blocks of 65
            // bytes, 96720 in all.
            EXPECT_EQ(data.size(), 65u * samples / 320u);
            break;
        }
        case Coding::Mp3: {
            EXPECT_EQ(tag, 0x55);
            // 18 bytes up to and including the extension size, then the 12 bytes of extension that
            // the next check expects.
            ASSERT_EQ(fmt.size(), 30u);
            EXPECT_EQ(Little16(fmt, 16), 12) << "extension size";
            EXPECT_EQ(Little16(fmt, 18), 1) << "MPEG id";
            const int blockSize = Little16(fmt, 24);
            EXPECT_EQ(Little16(fmt, 26), 1) << "frames per block";
            // Has to stop the test here, since the next line takes a remainder by this value.
            ASSERT_GT(blockSize, 0);
            EXPECT_EQ(data.size() % static_cast<std::size_t>(blockSize), 0u) << "whole frames of one size";
            EXPECT_EQ(data[0], 0xFF) << "data starts on a frame header";
            ASSERT_TRUE(chunks->contains("fact"));
            EXPECT_EQ(Little32(chunks->at("fact"), 0), expectedFrames);
            break;
        }
    }

    const auto decoded = assets_test::DecodeWithSndfile(*bytes);
    ASSERT_TRUE(decoded.has_value()) << "libsndfile refuses it: " << sf_strerror(nullptr);
    EXPECT_EQ(decoded->rate, row.rate);
    EXPECT_EQ(decoded->channels, 1);
    // The mask drops the container type and leaves the sample coding.
    const int subtype = decoded->format & SF_FORMAT_SUBMASK;
    EXPECT_EQ(subtype, row.coding == Coding::Pcm16    ? SF_FORMAT_PCM_16
                       : row.coding == Coding::Gsm610 ? SF_FORMAT_GSM610
                                                      : SF_FORMAT_MPEG_LAYER_III);
    const std::vector<short>& x = decoded->samples;
    ASSERT_FALSE(x.empty());
    EXPECT_NEAR(static_cast<double>(x.size()) / row.rate, row.seconds, row.tolerance);

    const double peak = PeakDb(x);
    EXPECT_GE(peak, row.minPeakDb);
    EXPECT_LE(peak, row.maxPeakDb);
    // The 0.0 makes the sum a double; an int sum could overflow over hundreds of thousands of
    // samples. The limit of 0.003 is about 98 sample units.
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    EXPECT_LT(std::abs(mean) / 32768.0, 0.003) << "DC offset";

    if (row.loops) {
        // The step from the last sample to the first is no bigger than the signal's own
        // steps, and the level does not jump across the seam.
        std::vector<int> steps(x.size() - 1);
        for (std::size_t i = 1; i < x.size(); ++i) steps[i - 1] = std::abs(x[i] - x[i - 1]);
        // Puts the 99.9th percentile step in its sorted place, so a few extreme steps cannot
        // excuse a click. With 476160 samples there are 476159 steps and the index is 475682. Only
        // that position is sure to be in order, so the next line must use the same index.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const int typicalLargeStep = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(x.front() - x.back()), typicalLargeStep) << "a click at the loop point";
        // 50 ms at each end, 2205 samples at 44100 Hz.
        const auto edge = static_cast<std::size_t>(0.05 * row.rate);
        EXPECT_NEAR(RmsDb(x, x.size() - edge, edge), RmsDb(x, 0, edge), 4.0) << "level jump at the loop point";
    } else {
        // A one-shot starts and ends in silence.
        EXPECT_LE(std::abs(x.front()), 64);
        // 64 of 32768 is about -54 dB, so faint noise at the ends still passes.
        EXPECT_LE(std::abs(x.back()), 64);
    }
}

// The row's name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sounds, SoundResource, testing::ValuesIn(kSounds),
                         [](const testing::TestParamInfo<SoundRow>& info) { return std::string(info.param.name); });

TEST(MusicResource, IsALoopingFormatOneFileAtSixtyBeatsAMinute) {
    const auto bytes = platform::FindResource("MIDI", kMusicIsland);
    ASSERT_TRUE(bytes.has_value()) << "no MIDI 178 in the binary";
    std::string error;
    const auto midi = assets_test::SummarizeMidi(*bytes, &error);
    ASSERT_TRUE(midi.has_value()) << error;

    EXPECT_EQ(midi->format, 1);
    EXPECT_EQ(midi->trackCount, 15);
    ASSERT_EQ(midi->tracks.size(), 15u);
    EXPECT_EQ(midi->division, 480);
    ASSERT_EQ(midi->tempos.size(), 1u) << "one tempo for the whole piece";
    EXPECT_EQ(midi->tempos[0].first, 0u);
    EXPECT_EQ(midi->tempos[0].second, 1000000u) << "60 quarter notes a minute";

    // Every track ends on the same tick, so a repeat starts every part together.
    const std::uint32_t end = midi->tracks[0].endTick;
    // Ticks over ticks per quarter note, times seconds per quarter note: an end tick of 15360
    // gives 32 s.
    const double seconds = end / 480.0 * (midi->tempos[0].second / 1e6);
    EXPECT_NEAR(seconds, 32.0, 1.0);
    std::set<int> channels;
    for (std::size_t t = 0; t < midi->tracks.size(); ++t) {
        const assets_test::MidiTrackSummary& track = midi->tracks[t];
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(track.endTick, end);
        EXPECT_EQ(track.unfinishedNotes, 0) << "a note still sounding when the piece repeats";
        EXPECT_EQ(track.overlappingNotes, 0);
        if (t == 0) {
            EXPECT_TRUE(track.channels.empty()) << "the first track holds only the tempo and metre";
            continue;
        }
        // Must be an ASSERT, because the next line dereferences the first element of the set.
        ASSERT_EQ(track.channels.size(), 1u) << "one instrument, one channel";
        const int channel = *track.channels.begin();
        // The set gathers channels across tracks, and insert reports false for one that an earlier
        // track has taken.
        EXPECT_TRUE(channels.insert(channel).second) << "channel " << channel << " used twice";
        EXPECT_GT(track.notes, 0);
        // Channels count from 0 here, so 9 is General MIDI's channel 10, percussion, which needs
        // no program change to sound as drums.
        if (channel != 9) {
            EXPECT_TRUE(track.programs.contains(channel)) << "no program change";
        }
    }
    EXPECT_TRUE(channels.contains(9)) << "no percussion on channel 10";
}

}  // namespace
