/*
 * Checks how wave images are loaded into a CWaveSample and how ratios, hertz and plain values
 * become fixed-point collection units. Wave assembles a RIFF image from PutTag and Put32 calls;
 * the loading tests register such images as WAVE resources in a LibraryWorld and read them back
 * through its loader. Failures are pinned by function name, result code and number, so changing
 * any of these in the loader breaks the tests.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tonalink/library_world.h"

namespace {

using namespace tonalink;
using tonalink_test::LibraryWorld;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A mono 16-bit 22 050 Hz wave with the given data bytes; dataSizeClaim overrides the data length field.
std::vector<std::uint8_t> Wave(std::vector<std::uint8_t> data, std::int64_t dataSizeClaim = -1) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // Counts what follows this field: "WAVE", the 24-byte fmt chunk, the data header and the data.
    // Four data bytes give 40. It stays true to the real data even when dataSizeClaim is given.
    Put32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    // Little-endian fields: 0x5622 is 22050 samples and 0xAC44 is 44100 bytes per second, at 2
    // bytes per sample.
    const std::uint8_t format[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    out.insert(out.end(), format, format + 16);
    PutTag(out, "data");
    Put32(out,
          dataSizeClaim >= 0 ? static_cast<std::uint32_t>(dataSizeClaim) : static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WaveFile, AResourceIsReadIntoTheSampleBuffer) {
    LibraryWorld w;
    w.fake.AddResource("WAVE", 7, Wave({1, 2, 3, 4}));
    CWaveSample sample;
    EXPECT_EQ(w.Loader().LoadWaveFile(MakeIntResource(7), sample, 1), S_OK);
    EXPECT_EQ(sample.m_formatTag, 1);
    EXPECT_EQ(sample.m_channels, 1);
    EXPECT_EQ(sample.m_samplesPerSec, 22050u);
    EXPECT_EQ(sample.m_bitsPerSample, 16);
    EXPECT_EQ(sample.m_data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(WaveFile, BadImagesAreRefusedWithoutReadingPastTheirEnd) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // With no data the image ends in the 8-byte data header, so cutting 8 bytes leaves fmt as the
    // last chunk.
    std::vector<std::uint8_t> noData = Wave({});
    noData.resize(noData.size() - 8);  // the data chunk's header cut off
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"data longer than the file", Wave({1, 2}, 0x7FFFFFF0)},
        {"no data chunk", noData},
        {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    int id = 100;
    for (const Case& c : cases) {
        LibraryWorld w;
        w.fake.AddResource("WAVE", id, c.bytes);
        CWaveSample sample;
        EXPECT_DM_THROW(w.Loader().LoadWaveFile(MakeIntResource(id), sample, 1), "CDLSLoader::LoadWaveFile()", E_FAIL,
                        375);
        // A refused image must leave the buffer empty, not partly filled.
        EXPECT_TRUE(sample.m_data.empty()) << c.name;
        ++id;
    }
}

TEST(WaveFile, AMissingFileOrResourceIsReported) {
    LibraryWorld w;
    CWaveSample sample;
    // The last argument is 0 for a path and 1 for a resource; a source that can't be found gives
    // 355, a malformed image 375.
    EXPECT_DM_THROW(w.Loader().LoadWaveFile("/nonexistent/cry.wav", sample, 0), "CDLSLoader::LoadWaveFile()", E_FAIL,
                    355);
    EXPECT_DM_THROW(w.Loader().LoadWaveFile(MakeIntResource(5), sample, 1), "CDLSLoader::LoadWaveFile()", E_FAIL, 355);
    EXPECT_DM_THROW(w.Loader().LoadWaveFile(nullptr, sample, 0), "CDLSLoader::LoadWaveFile()", E_FAIL, 355);
}

TEST(Units, ConvertIntoCollectionUnits) {
    constexpr LONG kNoValue = static_cast<LONG>(0x80000000u);
    EXPECT_EQ(FrequencyRatioToRelativePitch(0.0), kNoValue);
    EXPECT_EQ(FrequencyRatioToRelativePitch(2.0), 1200 * 65536);  // an octave is 1200 cents
    EXPECT_EQ(FrequencyRatioToRelativePitch(0.5), -1200 * 65536);
    EXPECT_EQ(FrequencyToAbsolutePitch(440.0), 6900 * 65536);
    EXPECT_EQ(FrequencyToAbsolutePitch(880.0), 8100 * 65536);
    // A zero on either side has no finite logarithm, so both give the lowest LONG.
    EXPECT_EQ(GainRatioToAttenuation(0.0, 1.0), kNoValue);
    EXPECT_EQ(GainRatioToAttenuation(1.0, 0.0), kNoValue);
    // Tenths of a decibel: 20 * log10(10) is 20 dB, hence 200.
    EXPECT_EQ(GainRatioToAttenuation(10.0, 1.0), 200 * 65536);
    EXPECT_EQ(ValueToFixedTenths(1.5), 15 * 65536);
    EXPECT_EQ(ValueToFixedTenths(-0.25), static_cast<LONG>(-2.5 * 65536));
    // Values beyond the fixed-point range are held at its ends instead of wrapping.
    EXPECT_EQ(ValueToFixedTenths(1e12), 0x7FFFFFFF);
}

}  // namespace
