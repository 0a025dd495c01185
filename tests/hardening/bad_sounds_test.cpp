// Damaged sounds and music: the library's loader refuses each with its own report (E_FAIL at
// the GetObject line, which the user sees in the start-up message), nothing is read past the
// resource's end (every image ends where a page without access begins), and a sound that is
// only cut short plays what is there.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "audio/tonalink/riff_wave.h"
#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/segment_object.h"
#include "audio/tonalink_openal/soundfont_file.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "tests/hardening/byte_fixtures.h"

namespace hardening {
namespace {

using namespace tonalink;

struct Case {
    const char* name;
    Bytes bytes;
};

// The library's loader with no output device, as the program's start-up drives it.
class LoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tonalink_openal::InstallPlatform(); }
    void SetUp() override { m_loader.Initialize(); }

    // Loads bytes as resource `type` and returns the report, or "" when the segment loaded.
    // Every call takes an id of its own: the backend keeps what it found under an id.
    std::string Load(const Bytes& bytes, const char* type, bool isMidi, CSegment& segment) {
        const GuardedBytes guarded(bytes);
        const int id = s_nextId++;
        const ResourceScope table({Entry(type, id, guarded)});
        try {
            m_loader.LoadSegmentFromResource(MakeIntResource(id), type, segment, isMidi ? 1 : 0);
        } catch (CDMusicException& e) {
            return std::string(e.m_memberFunction) + " " + std::to_string(e.m_line) +
                   (e.m_hrCode == E_FAIL ? " E_FAIL" : " other code");
        }
        return "";
    }
    std::string Load(const Bytes& bytes, const char* type, bool isMidi) {
        CSegment segment;
        return Load(bytes, type, isMidi, segment);
    }

    CDirectMusic m_music;  // the engine's bracket
    CDLSLoader m_loader;
    static inline int s_nextId = 1000;
};

const std::string kRefused = "CDLSLoader::LoadSegmentFromResource() 318 E_FAIL";

Bytes WaveWith(std::size_t at, std::uint32_t value, int count) {
    Bytes b = ValidWave();
    PutLe(b, at, value, count);
    return b;
}

TEST_F(LoaderTest, EveryDamagedWaveIsRefused) {
    const Case cases[] = {
        {"zero-sized", {}},
        {"RIFF tag only", Cut(ValidWave(), 4)},
        {"RIFF header only", Cut(ValidWave(), 12)},
        {"RIFF size too small to hold WAVE", Cut(WaveWith(kWaveRiffSize, 0, 4), 16)},
        {"format chunk cut short", Cut(ValidWave(), 30)},
        {"no data chunk", Cut(ValidWave(), 36)},
        {"format chunk size past the end", WaveWith(kWaveFmtSize, 0xFFFFFFF0u, 4)},
        {"no channels", WaveWith(kWaveChannels, 0, 2)},
        {"nine channels", WaveWith(kWaveChannels, 9, 2)},
        {"sample rate 0", WaveWith(kWaveRate, 0, 4)},
        {"sample rate 4 GHz", WaveWith(kWaveRate, 0xFFFFFFFFu, 4)},
        {"unknown format tag", WaveWith(kWaveFormatTag, 0x1234, 2)},
        {"no samples", Cut(WaveWith(kWaveDataSize, 0, 4), kWaveHeaderBytes)},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes, "SOUNDS", false), kRefused) << c.name;
}

TEST_F(LoaderTest, AWaveCutShortPlaysWhatIsThere) {
    // The data chunk claims 1 MB; 64 samples are there.
    const Bytes lying = WaveWith(kWaveDataSize, 1u << 20, 4);
    EXPECT_EQ(Load(lying, "SOUNDS", false), "");
    const GuardedBytes guarded(lying);
    const auto clip = tonalink_openal::DecodeWave(guarded.span());
    ASSERT_TRUE(clip);
    EXPECT_LE(clip->Frames(), 64u);
}

TEST_F(LoaderTest, TheProgramsCompressedSoundsCutShortAreRefusedOrShortened) {
    // The sky's ambience (GSM 6.10) and the breaking wave (MPEG layer 3), cut inside their
    // headers, then inside their data.
    for (const int id : {135, 179}) {
        const auto resource = platform::FindResource("SOUNDS", id);
        ASSERT_TRUE(resource) << id;
        const Bytes whole(resource->begin(), resource->end());
        EXPECT_EQ(Load(Cut(whole, 40), "SOUNDS", false), kRefused) << id;
        const Bytes half = Cut(whole, whole.size() / 2 + 7);
        const GuardedBytes guarded(half);
        const GuardedBytes guardedWhole(whole);
        const auto halfClip = tonalink_openal::DecodeWave(guarded.span());
        const auto wholeClip = tonalink_openal::DecodeWave(guardedWhole.span());
        ASSERT_TRUE(wholeClip) << id;
        if (halfClip) {
            EXPECT_LT(halfClip->Frames(), wholeClip->Frames()) << id;
        }
        const std::string report = Load(half, "SOUNDS", false);
        EXPECT_TRUE(report.empty() || report == kRefused) << id << ": " << report;
    }
}

Bytes MidiWith(std::size_t at, std::uint32_t value, int count) {
    Bytes b = ValidMidi();
    PutBe(b, at, value, count);
    return b;
}

TEST_F(LoaderTest, EveryDamagedMidiFileIsRefused) {
    const Bytes valid = ValidMidi();
    const Case cases[] = {
        {"zero-sized", {}},
        {"MThd tag only", Cut(valid, 4)},
        {"header cut short", Cut(valid, 11)},
        {"header length 4 GB", MidiWith(kMidiHeaderLength, 0xFFFFFFFFu, 4)},
        {"header length 2", MidiWith(kMidiHeaderLength, 2, 4)},
        {"format 3", MidiWith(kMidiFormat, 3, 2)},
        {"format 0 with two tracks", MidiWith(kMidiFormat, 0, 2)},
        {"no tracks", MidiWith(kMidiTracks, 0, 2)},
        {"more tracks than there are", MidiWith(kMidiTracks, 3, 2)},
        {"65535 tracks", MidiWith(kMidiTracks, 0xFFFF, 2)},
        {"division 0", MidiWith(kMidiDivision, 0, 2)},
        {"time-code division", MidiWith(kMidiDivision, 0xE728, 2)},
        {"track length past the end", MidiWith(kMidiFirstTrackLength, 0x7FFFFFFF, 4)},
        {"last track cut short", Cut(valid, valid.size() - 3)},
        {"data byte with no status",
         [&] {
             Bytes b = valid;
             b[kMidiFirstEvent + 1] = 0x40;  // the tempo event's status becomes a data byte
             return b;
         }()},
        {"delta time of five bytes",
         [&] {
             Bytes b = valid;
             b.insert(b.begin() + kMidiFirstEvent, {0xFF, 0xFF, 0xFF, 0xFF});
             PutBe(b, kMidiFirstTrackLength, 11 + 4, 4);
             return b;
         }()},
        {"meta event longer than its track",
         [&] {
             Bytes b = valid;
             b[kMidiFirstEvent + 3] = 0x7F;
             return b;
         }()},
        {"system common message in a track",
         [&] {
             Bytes b = valid;
             b[kMidiFirstEvent + 1] = 0xF2;
             return b;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes, "MIDI", true), kRefused) << c.name;
    EXPECT_EQ(Load(valid, "MIDI", true), "");
}

TEST_F(LoaderTest, AMidiFileWithAnUnknownChunkAndTrailingBytesLoads) {
    Bytes b = ValidMidi();
    const Bytes unknown = {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2};
    b.insert(b.begin() + 14, unknown.begin(), unknown.end());
    b.insert(b.end(), {0xDE, 0xAD});
    EXPECT_EQ(Load(b, "MIDI", true), "");
}

// The longest delta time a file can hold, at one tick per quarter note: about 2.7 million
// hours. Its length in the engine's music time does not fit 32 bits and must not come out
// negative (a negative length refuses every loop point and reports a negative position).
TEST_F(LoaderTest, TheLengthOfAVeryLongMidiFileIsNotNegative) {
    const Bytes longest = {'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,    0,    0,    1,    0,    1,    'M',
                           'T', 'r', 'k', 0,   0, 0, 8, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00, 0x00};
    C3DSegment segment;
    ASSERT_EQ(Load(longest, "MIDI", true, segment), "");
    MUSIC_TIME length = -1;
    ASSERT_TRUE(SUCCEEDED(segment.m_pSegment->GetLength(&length)));
    EXPECT_GT(length, 0);
}

// The library's own wave reader (instrument samples) on the same damage.
TEST(LibraryWaveReader, ARiffSizeTooSmallToHoldItsWaveTagIsMalformed) {
    const GuardedBytes image(Cut(WaveWith(kWaveRiffSize, 0, 4), 16));
    CWaveSample sample;
    EXPECT_EQ(detail::ParseRiffWave(image.span(), sample), detail::WaveParse::Malformed);
}

TEST(LibraryWaveReader, EveryCutOfAValidWaveIsReadInsideItsBytes) {
    const Bytes valid = ValidWave();
    for (std::size_t size = 0; size <= valid.size(); ++size) {
        const GuardedBytes image(Cut(valid, size));
        CWaveSample sample;
        const auto result = detail::ParseRiffWave(image.span(), sample);
        if (result == detail::WaveParse::Ok) {
            EXPECT_LE(sample.m_data.size(), size) << size;
        }
    }
}

// Damaged soundfonts: refused in the program's own words, before any of the synthesizer's
// loaders sees them (one of them writes toolkit assertion failures to standard error).
class SoundfontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two runs at once on one machine must not remove each
        // other's files.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "bad-soundfonts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    tonalink_openal::SoundfontSearch Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        tonalink_openal::SoundfontSearch search;
        search.tried = {path};
        search.found = path;
        search.named = true;
        return search;
    }
    std::filesystem::path m_dir;
};

TEST_F(SoundfontTest, DamagedSoundfontsAreRefusedWithoutTheLoadersNoise) {
    const Bytes valid = ValidSoundfont();
    std::vector<Case> cases;
    for (std::size_t size : {std::size_t{12}, std::size_t{40}, std::size_t{100}, std::size_t{300}, valid.size() - 1}) {
        cases.push_back({"cut short", Cut(valid, size)});
    }
    Bytes longer = valid;
    longer.push_back(0);
    cases.push_back({"a byte more than the form holds", longer});
    Bytes table = valid;
    const std::size_t phdr = std::string(valid.begin(), valid.end()).find("phdr");
    PutLe(table, phdr + 4, 37, 4);  // no longer a whole number of records
    cases.push_back({"a preset table of 37 bytes", table});
    Bytes renamed = valid;
    std::memcpy(renamed.data() + phdr, "pbag", 4);
    cases.push_back({"the tables out of order", renamed});
    // Damage inside the tables: the synthesizer's first loader refuses most of it, and the
    // next one then writes assertion failures; the rest it would load with a sample missing.
    const Bytes two = ValidSoundfont(2);
    struct Damage {
        const char* name;
        const char* chunk;
        std::size_t at;  // from the chunk's content
        std::uint32_t value;
        int count;  // bytes
    };
    const Damage damages[] = {
        {"a preset's bags not from the first", "phdr", 24, 1, 2},
        {"the preset bag indices falling", "phdr", 2 * 38 + 24, 0, 2},
        {"the last preset's bags past the bag table", "phdr", 2 * 38 + 24, 7, 2},
        {"the preset generators miscounted", "pbag", 2 * 4, 5, 2},
        {"the preset modulators miscounted", "pbag", 2 * 4 + 2, 3, 2},
        {"a preset zone naming an instrument there is not", "pgen", 2, 5, 2},
        {"the instrument bags miscounted", "inst", 22 + 20, 3, 2},
        {"the instrument generators not from the first", "ibag", 0, 1, 2},
        {"the instrument generators miscounted", "ibag", 4, 4, 2},
        {"an instrument zone naming a sample there is not", "igen", 2, 4, 2},
        {"a sample ending past the sample data", "shdr", 24, 147, 4},
        {"a sample ending where it starts", "shdr", 24, 0, 4},
        {"a loop past the sample data", "shdr", 32, 1000, 4},
        {"a sample of an unknown type", "shdr", 44, 0x40, 2},
        {"a sample of no rate", "shdr", 36, 0, 4},
        {"an unknown chunk in INFO", "isng", -std::size_t{8}, 0x6b6e7573, 4},
        {"version 1", "ifil", 0, 1, 2},
        {"the sample data not first in its list", "smpl", -std::size_t{8}, 0x78706d73, 4},
    };
    const std::string text(two.begin(), two.end());
    for (const Damage& damage : damages) {
        Bytes damaged = two;
        PutLe(damaged, text.find(damage.chunk) + 8 + damage.at, damage.value, damage.count);
        cases.push_back({damage.name, damaged});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto search = Write("bad" + std::to_string(i) + ".sf2", cases[i].bytes);
        auto synth = tonalink_openal::MidiSynth::Create(44100);
        ASSERT_NE(synth, nullptr);
        testing::internal::CaptureStderr();
        const std::string message = synth->LoadSoundfont(search);
        const std::string noise = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, tonalink_openal::BadSoundfontMessage(search)) << cases[i].name;
        EXPECT_EQ(noise, "") << cases[i].name;
    }
    auto synth = tonalink_openal::MidiSynth::Create(44100);
    EXPECT_EQ(synth->LoadSoundfont(Write("valid.sf2", valid)), "") << "the valid soundfont was refused";
}

// A real soundfont with 30 random bytes in its tables, 20 times over.
TEST_F(SoundfontTest, RandomBytesInARealSoundfontsTablesAreRefusedOrLoadedWithoutTheLoadersNoise) {
    std::ifstream in("/usr/share/sounds/sf2/TimGM6mb.sf2", std::ios::binary);
    if (!in) GTEST_SKIP() << "TimGM6mb is not installed (Debian package timgm6mb-soundfont)";
    const Bytes valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(valid.begin(), valid.end());
    const std::size_t tables = text.rfind("pdta") + 4;
    std::mt19937 random(33);
    int refused = 0;
    for (int round = 0; round < 20; ++round) {
        Bytes damaged = valid;
        for (int i = 0; i < 30; ++i) {
            damaged[tables + random() % (valid.size() - tables)] = static_cast<std::uint8_t>(random());
        }
        const auto search = Write("random.sf2", damaged);
        auto synth = tonalink_openal::MidiSynth::Create(44100);
        ASSERT_NE(synth, nullptr);
        testing::internal::CaptureStderr();
        const std::string message = synth->LoadSoundfont(search);
        const std::string noise = testing::internal::GetCapturedStderr();
        EXPECT_EQ(noise, "") << "round " << round;
        if (!message.empty()) {
            EXPECT_EQ(message, tonalink_openal::BadSoundfontMessage(search)) << "round " << round;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

// The soundfonts Debian installs, and what the program may be pointed at: the screen takes them.
TEST_F(SoundfontTest, TheInstalledSoundfontsPassTheScreening) {
    int found = 0;
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        const tonalink_openal::SoundfontSearch search = tonalink_openal::FindSoundfont(nullptr, std::array{path});
        if (search.found.empty()) continue;
        ++found;
        EXPECT_TRUE(tonalink_openal::IsWellFormedSoundfontFile(path)) << path;
        auto synth = tonalink_openal::MidiSynth::Create(44100);
        EXPECT_EQ(synth->LoadSoundfont(search), "") << path;
    }
    if (found == 0) GTEST_SKIP() << "no General MIDI soundfont installed";
}

}  // namespace
}  // namespace hardening
