#pragma once
// OpenAL Soft's wave-file backend as a test's sound card: the whole mix of the process is
// written to a file, which the test reads back once the device is closed.

#include <cstddef>
#include <string>
#include <vector>

namespace audio_test {

// The capture of this process: 44.1 kHz stereo float, no HRTF. Configures OpenAL Soft on first
// use, which must come before the first OpenAL call of the process.
class WaveCapture {
public:
    static constexpr int kRate = 44100;  // frames per second

    static const std::string& Path();
    // Writes a configuration whose driver list holds no usable driver.
    static void ConfigureNoDevice();
};

// A read capture: interleaved left/right samples.
struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;

    [[nodiscard]] std::size_t Frames() const { return left.size(); }
    // Root-mean-square level of the seconds [from, to), in decibels of full scale; the two
    // channels together, or one.
    [[nodiscard]] double LevelDb(double from, double to) const;
    [[nodiscard]] double LeftDb(double from, double to) const;
    [[nodiscard]] double RightDb(double from, double to) const;
    // The first second at which the level of a 10 ms window rises above the threshold, or -1.
    [[nodiscard]] double Onset(double thresholdDb) const;
    // The longest run of near-silent frames (both channels below amplitude) in [from, to), in seconds.
    [[nodiscard]] double LongestSilence(double from, double to, float amplitude) const;
};

// The mix with a known mono sound taken out. The sound played, looping, from about `near`
// seconds on; its exact start and gain are fitted over [fitFrom, fitTo), where it plays alone.
// What is left is everything else that played, and any way the sound itself went astray
// (a gap, a click, a restart).
struct Remainder {
    std::vector<float> mono;
    double start = 0.0;  // seconds
    double gain = 0.0;

    [[nodiscard]] double LevelDb(double from, double to) const;
};
// The sky's ambience (SOUNDS 135) as the backend decodes it, mono at the capture's rate, full
// scale 1; empty when it cannot be had so.
[[nodiscard]] std::vector<float> SkySound();

[[nodiscard]] Remainder Subtract(const StereoSignal& mix, const std::vector<float>& sound, double near, double fitFrom,
                                 double fitTo);

// Reads the capture file (or another capture of the same format); fails the calling test
// when it cannot.
[[nodiscard]] StereoSignal ReadCapture();
[[nodiscard]] StereoSignal ReadCapture(const std::string& path);

}  // namespace audio_test
