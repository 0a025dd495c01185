// The backend's decoders and engine objects on their own, and the library's reports of what
// they refuse. No sound is heard: where a device is needed, OpenAL Soft's null backend serves.

#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/sound_data.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives a copy that tests may cut and patch. A missing resource comes back empty, so callers check
// for that before decoding, or a failed lookup would look like a decoder fault.
Bytes Resource(const char* type, int id) {
    const auto bytes = platform::FindResource(type, id);
    if (!bytes) return {};
    return Bytes(bytes->begin(), bytes->end());
}

// Lowest byte first: 44100 in four bytes is 44 AC 00 00. count must not exceed 4, as a shift by 32
// or more is undefined.
void PutLe(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM mono WAVE of the given samples.
Bytes PcmWave(const std::vector<std::int16_t>& samples, std::uint32_t rate = 44100) {
    // The layout is fixed, and tests patch it by offset: the format tag starts at 20, the channel
    // count at 22 and the samples at 44. Adding or moving a field here would make those patches
    // hit something else.
    Bytes out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes of tag and length: 4 for WAVE, 24 for the format
    // chunk and 8 for the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    // The cast to an unsigned 16-bit value keeps the two's complement bits, so -2 is written as FE
    // FF.
    for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// A format-0 MIDI file with one track of the given events (delta times included).
Bytes MidiFile(const Bytes& events, std::uint16_t division = 480) {
    // Here too tests patch by offset: the header length ends at byte 7, the format at 9, the track
    // count at 11 and the track length at 21. The events start at 22.
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    out.push_back(static_cast<std::uint8_t>(division >> 8));
    out.push_back(static_cast<std::uint8_t>(division));
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    const auto length = static_cast<std::uint32_t>(events.size());
    // MIDI numbers are stored highest byte first, the reverse of what PutLe writes.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

const Bytes kNoteAndEnd = {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x83,
                           0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};

// ---- the decoders on the program's own sounds ---------------------------------------------

TEST(WaveDecoder, DecodesEachSoundOfTheProgram) {
    struct Case {
        int id;
        int rate;
        double seconds;
    };
    // 16-bit PCM, GSM 6.10 and MPEG layer 3 in WAVE, all mono.
    const Case cases[] = {
        {123, 44100, 0.79}, {126, 44100, 0.72}, {122, 44100, 10.8}, {135, 44100, 7.2}, {179, 16000, 8.4}};
    for (const Case& c : cases) {
        const Bytes bytes = Resource("SOUNDS", c.id);
        ASSERT_FALSE(bytes.empty()) << c.id;
        const auto clip = tonalink_openal::DecodeWave(bytes);
        ASSERT_TRUE(clip) << c.id;
        EXPECT_EQ(clip->channels, 1) << c.id;
        EXPECT_EQ(clip->sampleRate, c.rate) << c.id;
        EXPECT_NEAR(static_cast<double>(clip->Frames()) / clip->sampleRate, c.seconds, 0.06) << c.id;
    }
}

TEST(WaveDecoder, RefusesDamagedImagesWithoutReadingPastThem) {
    const Bytes good = PcmWave(std::vector<std::int16_t>(4410, 1000));
    ASSERT_TRUE(tonalink_openal::DecodeWave(good));
    Bytes badFormat = good;
    badFormat[20] = 0x77;  // an unknown format tag
    Bytes noChannels = good;
    noChannels[22] = 0;
    Bytes noData = good;
    noData.resize(44);  // header only: no frame at all
    const Bytes cases[] = {{},
                           Bytes(good.begin(), good.begin() + 11),
                           Bytes(good.begin(), good.begin() + 30),
                           badFormat,
                           noChannels,
                           noData,
                           Bytes(64, 0xFF)};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(tonalink_openal::DecodeWave(cases[i])) << "case " << i;
    }
}

// A wave decoded ahead is taken as DecodeWave gives it, good or damaged, and only once: a second
// take, or one of other bytes alike, decodes them anew.
TEST(WaveDecoder, DecodedAheadIsWhatDecodingGivesTakenOnce) {
    const Bytes gsm = Resource("SOUNDS", 122);
    const Bytes mp3 = Resource("SOUNDS", 179);
    ASSERT_FALSE(gsm.empty());
    ASSERT_FALSE(mp3.empty());
    const Bytes damaged = [] {
        Bytes bytes = PcmWave(std::vector<std::int16_t>(4410, 1000));
        bytes[22] = 0;  // no channels
        return bytes;
    }();
    const Bytes copy = gsm;
    for (const Bytes* bytes : {&gsm, &mp3, &damaged}) tonalink_openal::DecodeWaveAhead(*bytes);
    tonalink_openal::DecodeWaveAhead(gsm);  // asked twice, decoded once
    for (const Bytes* bytes : {&mp3, &gsm, &damaged, &gsm, &copy}) {
        const auto taken = tonalink_openal::TakeWave(*bytes);
        const auto decoded = tonalink_openal::DecodeWave(*bytes);
        ASSERT_EQ(taken.has_value(), decoded.has_value());
        if (!taken) continue;
        EXPECT_EQ(taken->channels, decoded->channels);
        EXPECT_EQ(taken->sampleRate, decoded->sampleRate);
        EXPECT_EQ(taken->samples, decoded->samples);
    }
    EXPECT_FALSE(tonalink_openal::TakeWave(damaged));
}

TEST(WaveDecoder, SurvivesEveryTruncationOfTheCompressedSounds) {
    // Cut at many lengths, a GSM and an MP3 file decode to what is left or to nothing; under
    // the address sanitizer any read past the cut shows.
    for (int id : {122, 179}) {
        const Bytes bytes = Resource("SOUNDS", id);
        ASSERT_FALSE(bytes.empty());
        // The first cut leaves nothing at all. 997 shares no factor with the 65-byte GSM block, so
        // successive cuts land at different places within a block.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 997) {
            // A fresh vector of just the kept bytes, so that a read past the cut leaves the
            // allocation and the sanitizer can see it; a view into the whole resource would hide
            // it.
            const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            (void)tonalink_openal::DecodeWave(part);
        }
    }
}

TEST(MidiFile, ReadsTheProgramsMusic) {
    const Bytes bytes = Resource("MIDI", kMusicIsland);
    ASSERT_FALSE(bytes.empty());
    const auto summary = tonalink_openal::ReadMidiFileSummary(bytes);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->format, 1);
    EXPECT_EQ(summary->tracks, 15);
    EXPECT_EQ(summary->division, 480);
    EXPECT_FALSE(summary->programs.empty());
    // About 32 s at 60 quarter notes per minute: some 32 quarter notes.
    EXPECT_NEAR(summary->lengthTicks / 480.0, 32.0, 3.0);
}

// The note file with an empty chunk of the given type before its track.
Bytes WithChunkBeforeTrack(const Bytes& type) {
    Bytes out = MidiFile(kNoteAndEnd);
    Bytes chunk = type;
    chunk.insert(chunk.end(), {0, 0, 0, 0});
    out.insert(out.begin() + 14, chunk.begin(), chunk.end());
    return out;
}

// Each program lists the notes its channel starts, once each and rising: a note-on of velocity
// 0 (a note-off) and other channels' notes are not among them.
TEST(MidiFile, ListsTheNotesOfEachProgramsChannel) {
    const Bytes events = {0x00, 0xC0, 0x05, 0x00, 0x90, 0x40, 0x5A, 0x00, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x00,
                          0x3C, 0x64, 0x00, 0xC1, 0x07, 0x00, 0x91, 0x30, 0x20, 0x00, 0xFF, 0x2F, 0x00};
    const auto summary = tonalink_openal::ReadMidiFileSummary(MidiFile(events));
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->programs.size(), 2u);
    EXPECT_EQ(summary->programs[0].notes, (std::vector<std::uint16_t>{60 << 7 | 100, 64 << 7 | 90}));
    EXPECT_EQ(summary->programs[1].notes, (std::vector<std::uint16_t>{48 << 7 | 32}));
}

TEST(MidiFile, RefusesMalformedFiles) {
    ASSERT_TRUE(tonalink_openal::ReadMidiFileSummary(MidiFile(kNoteAndEnd)));
    ASSERT_TRUE(tonalink_openal::ReadMidiFileSummary(WithChunkBeforeTrack({'X', 'f', 'r', ' '})))
        << "an unknown chunk is skipped";
    Bytes shortHeader = MidiFile(kNoteAndEnd);
    shortHeader[7] = 4;
    Bytes trackTooLong = MidiFile(kNoteAndEnd);
    trackTooLong[21] = 0x7F;  // the track claims more bytes than follow
    Bytes twoTracksInFormatZero = MidiFile(kNoteAndEnd);
    twoTracksInFormatZero[11] = 2;
    Bytes missingTrack = MidiFile(kNoteAndEnd);
    missingTrack[9] = 1;  // format 1
    missingTrack[11] = 2;
    const Bytes cases[] = {
        {},
        Bytes{'M', 'T', 'h', 'd'},
        shortHeader,
        trackTooLong,
        twoTracksInFormatZero,
        missingTrack,
        MidiFile(kNoteAndEnd, 0),                                    // no ticks per quarter note
        MidiFile(kNoteAndEnd, 0xE728),                               // time-code division
        MidiFile({0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}),        // data with no status to run on
        MidiFile({0x00, 0x90, 0x3C}),                                // a note cut short
        MidiFile({0x00, 0xFF, 0x01, 0x7F, 'a'}),                     // a text longer than its track
        MidiFile({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x3C, 0x64}),  // a delta time of five bytes
        MidiFile({0x00, 0x90, 0x3C, 0xE4, 0x00, 0xFF, 0x2F, 0x00}),  // a data byte with its top bit set
        WithChunkBeforeTrack({0xFF, 0xFF, 0xFF, 0xFC}),              // a chunk type that is not text
        WithChunkBeforeTrack({'A', 'B', 'C', 0x00}),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(tonalink_openal::ReadMidiFileSummary(cases[i])) << "case " << i;
    }
}

// ---- where the soundfont comes from -------------------------------------------------------

// After the output was away, the music goes on where it would be: a piece that repeats for ever
// wraps round its end, one that plays a set number of times stops at it.
TEST(MusicCatchUp, APlayingMovesOnByTheTicksItMissed) {
    struct Case {
        long current, total;
        double ticks;
        bool forever;
        long expected;
    };
    const Case cases[] = {
        {0, 15360, 4800.0, true, 4800},        // 10 s of a 32 s piece at 480 ticks a second
        {12000, 15360, 4800.0, true, 1440},    // across the end: round to the start again
        {100, 15360, 15360.0 * 3, true, 100},  // whole repeats change nothing
        {12000, 15360, 4800.0, false, 15360},  // a piece that does not repeat ends
        {500, 15360, -10.0, true, 500},        // no time lost, no move
        {7, 0, 100.0, true, 7},                // an empty file stays put
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tonalink_openal::TickAfter(c.current, c.total, c.ticks, c.forever), c.expected)
            << c.current << " + " << c.ticks << " of " << c.total << (c.forever ? " for ever" : " once");
    }
}

// The soundfont cut down to what a piece can reach sounds as the whole one; a preset outside it,
// or a note the piece does not play, brings the whole soundfont in.
TEST(CutDownSoundfont, PlaysThePiecesPresetsAsTheWholeOneAndLoadsTheWholeForAnother) {
    const tonalink_openal::SoundfontSearch search =
        tonalink_openal::FindSoundfont(nullptr, std::array{"/usr/share/sounds/sf2/FluidR3_GM.sf2"});
    if (search.found.empty()) GTEST_SKIP() << "FluidR3_GM is not installed (Debian package fluid-soundfont-gm)";
    // A piano, a flute and the percussion kit, bank 0 and 128, each playing one note.
    const auto note = [](int key) { return std::vector<std::uint16_t>{static_cast<std::uint16_t>(key << 7 | 100)}; };
    const std::vector<tonalink_openal::ProgramUse> piece = {
        {0, 0, 0, note(60)}, {1, 73, 0, note(72)}, {9, 0, 0, note(38)}};
    const auto play = [](tonalink_openal::MidiSynth& synth, int channel, int key) {
        synth.SendShortMessage(static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), 100);
        std::vector<float> out;
        std::vector<float> block(1024);
        for (int i = 0; i < 8; ++i) {
            synth.Render(block);
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    };
    auto whole = tonalink_openal::MidiSynth::Create(44100);
    auto cut = tonalink_openal::MidiSynth::Create(44100);
    ASSERT_EQ(whole->LoadSoundfont(search), "");
    ASSERT_EQ(cut->LoadSoundfont(search, piece), "");
    whole->PrepareInstruments(piece);
    cut->PrepareInstruments(piece);
    for (const auto& [channel, key] : {std::pair{0, 60}, std::pair{1, 72}, std::pair{9, 38}}) {
        const std::vector<float> expected = play(*whole, channel, key);
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.01f) << "channel " << channel;
        EXPECT_EQ(play(*cut, channel, key), expected) << "channel " << channel;
    }
    // A low piano note, through a zone the piece's notes do not reach.
    EXPECT_EQ(play(*cut, 0, 30), play(*whole, 0, 30));
    // A violin on a channel the piece does not use.
    const std::vector<tonalink_openal::ProgramUse> other = {{2, 40, 0, note(67)}};
    whole->PrepareInstruments(other);
    cut->PrepareInstruments(other);
    EXPECT_EQ(play(*cut, 2, 67), play(*whole, 2, 67));
}

TEST(SoundfontSearch, TheNamedFileReplacesTheInstalledPlacesAndTheMessageSaysWhatWasTried) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "soundfont-search";
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "default-GM.sf2").string();
    const std::string other = (dir / "FluidR3_GM.sf2").string();
    const std::string present = (dir / "present.sf2").string();
    std::ofstream(present) << "sfbk";
    const char* const empty[] = {missing.c_str(), other.c_str()};
    const char* const second[] = {missing.c_str(), present.c_str()};
    struct Case {
        const char* what;
        const char* named;
        std::span<const char* const> installed;
        std::vector<std::string> tried;
        std::string found;
    };
    const Case cases[] = {
        {"nothing installed", nullptr, empty, {missing, other}, ""},
        {"an empty variable counts as unset", "", second, {missing, present}, present},
        {"the named file, missing", missing.c_str(), second, {missing}, ""},
        {"the named file", present.c_str(), empty, {present}, present},
    };
    for (const Case& c : cases) {
        const tonalink_openal::SoundfontSearch search = tonalink_openal::FindSoundfont(c.named, c.installed);
        EXPECT_EQ(search.tried, c.tried) << c.what;
        EXPECT_EQ(search.found, c.found) << c.what;
        if (!search.found.empty()) continue;
        const std::string message = tonalink_openal::NoSoundfontMessage(search);
        for (const std::string& path : c.tried)
            EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find("fluid-soundfont-gm"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find("PALMCREST_SOUNDFONT"), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
}

// ---- a decoded sound and its buffers --------------------------------------------------------

// Once its buffers are made, a sound whose wave bytes are kept holds no decoded copy; a device
// opened again decodes the bytes again into buffers of the same sound, and keeps that copy for
// the devices after it. Without the bytes the decoded copy stays, the only source of a later
// device's buffers.
TEST(SoundData, DropsTheDecodedSoundOnceUploadedAndDecodesItAgainForANewDevice) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    const auto bufferBytes = [](ALuint buffer) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        return size;
    };
    std::vector<std::int16_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 3000);
    const Bytes wave = PcmWave(samples);
    auto clip = tonalink_openal::DecodeWave(wave);
    ASSERT_TRUE(clip);

    auto kept = tonalink_openal::SoundData::FromWave(*clip, wave);
    kept->Upload();
    EXPECT_FALSE(kept->HoldsDecodedSound());
    const ALuint first = kept->Buffer(true);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(bufferBytes(first), 2000);
    {
        const auto held = tonalink_openal::SoundData::LockDevice();
        tonalink_openal::SoundData::NewDevice(held);
    }
    const ALuint again = kept->Buffer(true);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, first);
    EXPECT_EQ(bufferBytes(again), 2000);
    EXPECT_TRUE(kept->HoldsDecodedSound());
    EXPECT_DOUBLE_EQ(kept->Seconds(), 1000.0 / 44100);

    auto unkept = tonalink_openal::SoundData::FromWave(*clip);
    unkept->Upload();
    EXPECT_TRUE(unkept->HoldsDecodedSound());
    EXPECT_NE(unkept->Buffer(true), 0u);

    kept.reset();
    unkept.reset();
    alDeleteBuffers(1, &first);  // the "lost" device's, which the sound no longer owns
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// ---- the library's reports of what the backend refuses ------------------------------------

class LibraryOnBackend : public ::testing::Test {
protected:
    // The driver choice must be in the environment before OpenAL Soft starts up, hence setenv
    // ahead of the install. Both happen once for the suite.
    static void SetUpTestSuite() {
        // No sound is heard in these tests: the null backend stands in for a sound card.
        setenv("ALSOFT_DRIVERS", "null", 1);
        tonalink_openal::InstallPlatform();
    }
    // One test replaces the resource table, while others look up the program's own sounds and
    // music by number. Undoing it here works even when a test leaves early.
    void TearDown() override { platform::SetResourceTableForTesting({}); }
};

TEST_F(LibraryOnBackend, CorruptResourcesFailWithEFailAtTheLoader) {
    static const Bytes corruptWave = [] {
        Bytes wave = PcmWave(std::vector<std::int16_t>(100, 0));
        wave[20] = 0x77;
        return wave;
    }();
    static const Bytes corruptMidi = {'M', 'T', 'h',  'd', 0,   0,   0,   6, 0, 1, 0,
                                      3,   1,   0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 9};
    static const Bytes noise(200, 0x5A);
    static const platform::EmbeddedResource table[] = {
        {"SOUNDS", 1, corruptWave.data(), corruptWave.data() + corruptWave.size()},
        {"MIDI", 2, corruptMidi.data(), corruptMidi.data() + corruptMidi.size()},
        {"SOUNDS", 3, noise.data(), noise.data() + noise.size()},
    };
    platform::SetResourceTableForTesting(table);

    tonalink::CDirectMusic music;  // the COM bracket of the thread
    tonalink::CDLSLoader loader;
    loader.Initialize();
    for (auto [id, type, midi] : {std::tuple{1, "SOUNDS", 0}, std::tuple{2, "MIDI", 1}, std::tuple{3, "SOUNDS", 0}}) {
        tonalink::CSegment segment;
        try {
            loader.LoadSegmentFromResource(tonalink::MakeIntResource(id), type, segment, midi);
            ADD_FAILURE() << "resource " << id << " loaded";
        } catch (const tonalink::CDMusicException& e) {
            EXPECT_EQ(e.m_hrCode, tonalink::E_FAIL) << id;
            EXPECT_EQ(e.m_line, 318) << id;
        }
        EXPECT_EQ(segment.m_pSegment, nullptr) << id;
    }
}

TEST_F(LibraryOnBackend, AWaveMarkedAsMidiFailsWithEFail) {
    tonalink::CDirectMusic music;
    tonalink::CDLSLoader loader;
    loader.Initialize();
    tonalink::CSegment segment;
    try {
        loader.LoadSegmentFromResource(tonalink::MakeIntResource(kSoundGullCryLong), "SOUNDS", segment, 1);
        ADD_FAILURE() << "a wave took the MIDI parameter";
    } catch (const tonalink::CDMusicException& e) {
        EXPECT_EQ(e.m_hrCode, tonalink::E_FAIL);
        EXPECT_EQ(e.m_line, 323);
    }
}

TEST_F(LibraryOnBackend, WhatTheBackendCannotDoIsReportedAsNotImplemented) {
    tonalink::CDirectMusic music;
    tonalink::CDLSLoader loader;
    loader.Initialize();
    tonalink::CCollection collection;
    try {
        loader.LoadDLS(nullptr, collection);  // the default instrument collection
        ADD_FAILURE() << "a collection loaded";
    } catch (tonalink::CDMusicException& e) {
        // A missing feature has its own code, so a caller can tell it from the E_FAIL of corrupt
        // data.
        EXPECT_EQ(e.m_hrCode, tonalink::E_NOTIMPL);
        EXPECT_NE(std::strstr(e.GetFormattedMessage(), "E_NOTIMPL"), nullptr) << e.GetFormattedMessage();
    }
}

TEST_F(LibraryOnBackend, NewBuffersAndTheListenerHaveTheirDefaults) {
    tonalink::CDirectMusic music;
    music.Initialize(nullptr, nullptr);
    tonalink::CAPathPerformance performance;
    performance.Initialize(music, nullptr, nullptr, tonalink::DMUS_APATH_DYNAMIC_3D, 64, 0, nullptr);
    tonalink::C3DSegment slot;
    slot.Initialize(performance, tonalink::DMUS_APATH_DYNAMIC_3D, 64);

    tonalink::DS3DBUFFER buffer;
    buffer.flMinDistance = 0.0f;  // overwritten by the call
    slot.m_buffer.GetAllParameters(&buffer);
    EXPECT_EQ(buffer.vPosition.x, 0.0f);
    EXPECT_EQ(buffer.vPosition.z, 0.0f);
    EXPECT_EQ(buffer.flMinDistance, 1.0f);
    EXPECT_EQ(buffer.flMaxDistance, 1.0e9f);
    EXPECT_EQ(buffer.dwMode, tonalink::DS3DMODE_NORMAL);

    tonalink::DS3DLISTENER listener;
    listener.flRolloffFactor = 0.0f;
    slot.m_listener.GetAllListenerParameters(&listener);
    EXPECT_EQ(listener.vOrientFront.z, 1.0f);
    EXPECT_EQ(listener.vOrientTop.y, 1.0f);
    EXPECT_EQ(listener.flDistanceFactor, 1.0f);
    EXPECT_EQ(listener.flRolloffFactor, 1.0f);
    EXPECT_EQ(listener.flDopplerFactor, 1.0f);

    // Settings outside what a 3D buffer takes are refused, not stored.
    EXPECT_THROW(slot.m_buffer.SetMinDistance(-1.0f, tonalink::DS3D_IMMEDIATE), tonalink::CDMusicException);
    EXPECT_THROW(slot.m_buffer.SetPosition(std::nanf(""), 0.0f, 0.0f, tonalink::DS3D_IMMEDIATE),
                 tonalink::CDMusicException);
    float minimum = 0.0f;
    slot.m_buffer.GetMinDistance(&minimum);
    EXPECT_EQ(minimum, 1.0f);
}

// The position is set on the buffer but committed through the listener, so one commit releases
// what was deferred elsewhere.
TEST_F(LibraryOnBackend, DeferredSettingsWaitForTheCommit) {
    tonalink::CDirectMusic music;
    music.Initialize(nullptr, nullptr);
    tonalink::CAPathPerformance performance;
    performance.Initialize(music, nullptr, nullptr, tonalink::DMUS_APATH_DYNAMIC_3D, 64, 0, nullptr);
    tonalink::C3DSegment slot;
    slot.Initialize(performance, tonalink::DMUS_APATH_DYNAMIC_3D, 64);
    slot.m_buffer.SetPosition(3.0f, 4.0f, 5.0f, tonalink::DS3D_DEFERRED);
    tonalink::D3DVECTOR position;
    slot.m_buffer.GetPosition(&position);
    // Until the commit the getter reports the position in force, not the one that is waiting.
    EXPECT_EQ(position.x, 0.0f);
    slot.m_listener.CommitDeferredSettings();
    slot.m_buffer.GetPosition(&position);
    EXPECT_EQ(position.x, 3.0f);
    EXPECT_EQ(position.z, 5.0f);
}

TEST_F(LibraryOnBackend, MasterVolumeAndTempoRoundTrip) {
    tonalink::CDirectMusic music;
    music.Initialize(nullptr, nullptr);
    tonalink::CAPathPerformance performance;
    performance.Initialize(music, nullptr, nullptr, tonalink::DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, 0, nullptr);
    // In hundredths of a decibel, so this is +10 dB, and the 5000 refused below would be +50.
    performance.SetMasterVolume(1000);
    // Zero differs from the value set, so a getter that wrote nothing would fail the check; tempo
    // below is prepared the same way.
    long volume = 0;
    performance.GetMasterVolume(&volume);
    EXPECT_EQ(volume, 1000);
    performance.SetMasterTempo(2.0f);
    float tempo = 0.0f;
    performance.GetMasterTempo(&tempo);
    EXPECT_EQ(tempo, 2.0f);
    EXPECT_THROW(performance.SetMasterVolume(5000), tonalink::CDMusicException);  // above +20 dB
}

TEST_F(LibraryOnBackend, WithoutAUsableSoundfontOnlyTheMusicFailsAndTheUserIsToldOnce) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "no-soundfont";
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "default-GM.sf2").string();
    const std::string bad = (dir / "bad.sf2").string();
    std::ofstream(bad) << "a text file, not a soundfont";
    struct Case {
        std::string soundfont;
        const char* said;
        bool play;  // the music asked for; the user is told at start all the same
    };
    for (const Case& c :
         {Case{missing, "which is not a file", true}, Case{bad, "is not a soundfont the synthesizer can load", true},
          Case{bad, "is not a soundfont the synthesizer can load", false}}) {
        setenv("PALMCREST_SOUNDFONT", c.soundfont.c_str(), 1);
        ::testing::internal::CaptureStderr();
        {
            tonalink::CDirectMusic music;
            music.Initialize(nullptr, nullptr);
            tonalink::CDLSLoader loader;
            loader.Initialize();
            tonalink::CAPathPerformance performance;
            performance.Initialize(music, nullptr, nullptr, tonalink::DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, 0,
                                   nullptr);
            tonalink::C3DSegment tune;
            tonalink::C3DSegment wave;
            tune.Initialize(performance, tonalink::DMUS_APATH_DYNAMIC_3D, 64);
            wave.Initialize(performance, tonalink::DMUS_APATH_DYNAMIC_3D, 64);
            loader.LoadSegmentFromResource(tonalink::MakeIntResource(kMusicIsland), "MIDI", tune, 1);
            loader.LoadSegmentFromResource(tonalink::MakeIntResource(kSoundSkyAmbience), "SOUNDS", wave, 0);
            EXPECT_NO_THROW(tune.Download(performance)) << c.soundfont;
            EXPECT_NO_THROW(wave.Download(performance)) << c.soundfont;
            EXPECT_NO_THROW(performance.PlaySegment(wave, 128, 0)) << c.soundfont;
            for (int attempt = 0; c.play && attempt < 2; ++attempt) {
                try {
                    performance.PlaySegment(tune, 512, 0);
                    ADD_FAILURE() << "the music played without a soundfont: " << c.soundfont;
                } catch (const tonalink::CDMusicException& e) {
                    EXPECT_EQ(e.m_hrCode, tonalink::DMUS_E_NOSYNTHSINK);
                }
            }
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        unsetenv("PALMCREST_SOUNDFONT");
        EXPECT_NE(said.find(c.soundfont), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line, once: " << said;
    }
}

}  // namespace
