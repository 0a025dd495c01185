/*
 * Points OpenAL Soft at a wave file through a configuration file, then reads that file back and
 * measures it. ReadCapture splits the file into a StereoSignal, whose methods turn seconds into
 * frame indexes, cut to the capture's length. Subtract averages the channels to mono and takes out
 * a known looping sound, such as the one from SkySound, so that the Remainder can be measured
 * alone. A level over no frames reads as -200 dB.
 */
#include "tests/audio_openal/wave_capture.h"

#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace audio_test {
namespace {

std::string ArtifactsDir() {
    const char* dir = std::getenv("PALMCREST_ARTIFACTS");
    std::string path = dir != nullptr && *dir != '\0' ? std::string(dir) + "/audio_openal" : "/tmp/palmcrest-audio";
    std::filesystem::create_directories(path);
    return path;
}

// The temporary stream closes at the end of its statement, so the file is complete before the
// variable names it. ALSOFT_DRIVERS would override the driver list written here. A second call in
// the same process replaces the first configuration, as the name depends only on the process id.
void WriteConfig(const std::string& body) {
    const std::string config = ArtifactsDir() + "/alsoft-" + std::to_string(getpid()) + ".conf";
    std::ofstream(config) << body;
    setenv("ALSOFT_CONF", config.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
}

// Full scale is 1: an RMS of 1 gives 0 dB, 0.1 gives -20 dB. The floor is where the formula itself
// arrives at 1e-10, and it keeps log10 away from zero.
double Db(double sumSquares, std::size_t count) {
    if (count == 0) return -200.0;
    const double rms = std::sqrt(sumSquares / static_cast<double>(count));
    return rms <= 1e-10 ? -200.0 : 20.0 * std::log10(rms);
}

std::pair<std::size_t, std::size_t> Range(const StereoSignal& s, double from, double to) {
    const auto clamp = [&](double t) {
        return std::min(s.Frames(), static_cast<std::size_t>(std::max(0.0, t) * WaveCapture::kRate));
    };
    return {clamp(from), clamp(to)};
}

double ChannelDb(const std::vector<float>& channel, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(channel[i]) * channel[i];
    return Db(sum, end - begin);
}

}  // namespace

const std::string& WaveCapture::Path() {
    // The initializer runs once, so later calls return the same path without rewriting the
    // configuration, even if ConfigureNoDevice has replaced it since.
    static const std::string path = [] {
        std::string file = ArtifactsDir() + "/capture-" + std::to_string(getpid()) + ".wav";
        WriteConfig(
            "[general]\ndrivers=wave\nchannels=stereo\nsample-type=float32\nfrequency=44100\n"
            "hrtf=false\nstereo-mode=speakers\n[wave]\nfile=" +
            file + "\n");
        return file;
    }();
    return path;
}

void WaveCapture::ConfigureNoDevice() { WriteConfig("[general]\ndrivers=no-such-driver\n"); }

double StereoSignal::LevelDb(double from, double to) const {
    const auto [begin, end] = Range(*this, from, to);
    double sum = 0.0;
    // Averages the power of the two channels: a sound in the left one alone reads about 3 dB lower
    // here than in LeftDb.
    for (std::size_t i = begin; i < end; ++i) sum += 0.5 * (double(left[i]) * left[i] + double(right[i]) * right[i]);
    return Db(sum, end - begin);
}

double StereoSignal::LeftDb(double from, double to) const {
    const auto [begin, end] = Range(*this, from, to);
    return ChannelDb(left, begin, end);
}

double StereoSignal::RightDb(double from, double to) const {
    const auto [begin, end] = Range(*this, from, to);
    return ChannelDb(right, begin, end);
}

double StereoSignal::Onset(double thresholdDb) const {
    constexpr double kWindow = 0.01;
    // The windows don't overlap, so the onset is known to 10 ms; a last piece shorter than a
    // window is not examined.
    for (double t = 0.0; t + kWindow <= static_cast<double>(Frames()) / WaveCapture::kRate; t += kWindow) {
        if (LevelDb(t, t + kWindow) > thresholdDb) return t;
    }
    return -1.0;
}

double StereoSignal::LongestSilence(double from, double to, float amplitude) const {
    const auto [begin, end] = Range(*this, from, to);
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const bool quiet = std::fabs(left[i]) < amplitude && std::fabs(right[i]) < amplitude;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest) / WaveCapture::kRate;
}

double Remainder::LevelDb(double from, double to) const {
    const auto clamp = [&](double t) {
        return std::min(mono.size(), static_cast<std::size_t>(std::max(0.0, t) * WaveCapture::kRate));
    };
    double sum = 0.0;
    const std::size_t begin = clamp(from);
    const std::size_t end = clamp(to);
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return Db(sum, end - begin);
}

Remainder Subtract(const StereoSignal& mix, const std::vector<float>& sound, double near, double fitFrom,
                   double fitTo) {
    Remainder out;
    out.mono.resize(mix.Frames());
    for (std::size_t i = 0; i < mix.Frames(); ++i) out.mono[i] = 0.5f * (mix.left[i] + mix.right[i]);
    if (sound.empty()) return out;
    const auto rate = static_cast<double>(WaveCapture::kRate);
    const auto n = static_cast<std::ptrdiff_t>(sound.size());
    const auto total = static_cast<std::ptrdiff_t>(out.mono.size());
    // The modulo loops the sound. A t before start would give a negative index, which is why the
    // search below goes no further than fitBegin.
    const auto sample = [&](std::ptrdiff_t t, std::ptrdiff_t start) {
        return sound[static_cast<std::size_t>((t - start) % n)];
    };
    const auto fitBegin = static_cast<std::ptrdiff_t>(fitFrom * rate);
    const auto fitEnd = std::min(total, static_cast<std::ptrdiff_t>(fitTo * rate));
    // The start: the best match within 300 ms before and 50 ms after the guess, over 0.2 s.
    const std::ptrdiff_t searchEnd = std::min(fitEnd, fitBegin + static_cast<std::ptrdiff_t>(0.2 * rate));
    double best = -1.0;
    std::ptrdiff_t bestStart = 0;
    for (auto start = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>((near - 0.3) * rate));
         start <= static_cast<std::ptrdiff_t>((near + 0.05) * rate) && start <= fitBegin; ++start) {
        double dot = 0.0;
        double energy = 0.0;
        for (std::ptrdiff_t t = fitBegin; t < searchEnd; ++t) {
            const double s = sample(t, start);
            dot += out.mono[static_cast<std::size_t>(t)] * s;
            energy += s * s;
        }
        // Dividing by the root of the energy keeps a loud passage of the sound from winning by
        // loudness alone. The mix's own energy is the same for all starts, so it can be left out.
        const double score = energy > 0.0 ? dot / std::sqrt(energy) : 0.0;
        if (score > best) {
            best = score;
            bestStart = start;
        }
    }
    double dot = 0.0;
    double energy = 0.0;
    // A least-squares gain over the whole fit span: where the mix holds the sound at half its
    // amplitude, dot is half of energy and the gain 0.5.
    for (std::ptrdiff_t t = fitBegin; t < fitEnd; ++t) {
        const double s = sample(t, bestStart);
        dot += out.mono[static_cast<std::size_t>(t)] * s;
        energy += s * s;
    }
    out.start = static_cast<double>(bestStart) / rate;
    out.gain = energy > 0.0 ? dot / energy : 0.0;
    // Goes on to the end of the capture, past the fit span, so a later gap in the playing leaves
    // the sound inverted in the remainder.
    for (std::ptrdiff_t t = bestStart; t < total; ++t) {
        out.mono[static_cast<std::size_t>(t)] -= static_cast<float>(out.gain * sample(t, bestStart));
    }
    return out;
}

StereoSignal ReadCapture() { return ReadCapture(WaveCapture::Path()); }

StereoSignal ReadCapture(const std::string& path) {
    StereoSignal signal;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // This doesn't stop the test, which goes on with an empty signal: its levels read -200 dB
        // and Onset gives -1.
        ADD_FAILURE() << "cannot read the capture " << path << ": " << sf_strerror(nullptr);
        return signal;
    }
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, WaveCapture::kRate);
    std::vector<float> frames(4096 * static_cast<std::size_t>(std::max(1, info.channels)));
    for (;;) {
        const sf_count_t got = sf_readf_float(file, frames.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            signal.left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
            signal.right.push_back(frames[static_cast<std::size_t>(i * info.channels + (info.channels > 1 ? 1 : 0))]);
        }
    }
    sf_close(file);
    return signal;
}

std::vector<float> SkySound() {
    const auto bytes = platform::FindResource("SOUNDS", kSoundSkyAmbience);
    if (!bytes) return {};
    const auto clip = tonalink_openal::DecodeWave(*bytes);
    // Subtract compares sound and mix frame by frame without resampling, so other formats are
    // refused. Given the empty result, it returns the plain mono mix with a gain of 0.
    if (!clip || clip->channels != 1 || clip->sampleRate != WaveCapture::kRate) return {};
    std::vector<float> sound(clip->samples.size());
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = clip->samples[i] / 32768.0f;
    return sound;
}

}  // namespace audio_test
