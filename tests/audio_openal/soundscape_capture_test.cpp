// The program's soundscape on the real backend, heard through OpenAL Soft's wave-file backend.
// Each test plays, closes the device and measures the captured mix. Times are seconds since
// the soundscape began to initialize; the capture starts a little later, so every window is
// taken a margin inside the span it measures.

#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_openal/wave_decoder.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "tests/audio_openal/soundscape_session.h"
#include "tests/audio_openal/wave_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace audio_test {
namespace {

// The raft's slot as an index into the soundscape's segments.
constexpr int kRaftIndex = static_cast<int>(SoundSlot::Raft);

// The camera's listener as the camera stores it: front from the target to the eye, level.
void LookFrom(CSoundscape& scape, float ex, float ey, float ez, float tx, float tz) {
    scape.SetListenerPosition(ex, ey, ez);
    scape.SetListenerOrientation(ex - tx, 0.0f, ez - tz, 0.0f, 1.0f, 0.0f);
    scape.UpdateListener(SoundSlot::Raft);
}

// The waves' volume for a listener position, as the sea computes it.
long WaveVolume(float x, float z) {
    const int m = std::max(static_cast<int>(std::fabs(x)), static_cast<int>(std::fabs(z)));
    return std::min(0, 25 * m - 2000);
}

// The sky's ambience looping at full volume from now on; returns when it was started.
double StartSkyLoop(SoundscapeSession& session) {
    CSoundscape& scape = session.Scape();
    scape.SetRepeats(SoundSlot::Sky, kRepeatForever);
    scape.SetVolume(SoundSlot::Sky, 0);
    scape.Play(SoundSlot::Sky, kPlaySecondary);
    return session.Elapsed();
}

// The raft's loop at full volume, playing for as long as it is played.
void LoopRaft(CSoundscape& scape) {
    scape.SetRepeats(SoundSlot::Raft, kRepeatForever);
    scape.SetVolume(SoundSlot::Raft, 0);
}

TEST(SoundscapeCapture, SkyLoopsFromTheStartWithoutAGap) {
    const std::vector<float> sky = SkySound();
    ASSERT_FALSE(sky.empty());
    SoundscapeSession session;
    const double played = StartSkyLoop(session);
    SoundscapeSession::Wait(8.2);  // the loop is 7.2 s long: one wrap and a second more
    const double end = session.Elapsed();
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const Remainder rest = Subtract(mix, sky, played, played + 0.1, played + 2.0);
    EXPECT_LE(rest.start, played) << "the sky starts late";
    EXPECT_GT(rest.gain, 0.1) << "the sky is not heard";
    // The loop, sample by sample: a gap, a click or a restart at the wrap would remain.
    const double wrap = rest.start + static_cast<double>(sky.size()) / WaveCapture::kRate;
    std::printf("sky at %.3f s, gain %.3f; remainder %.1f dB before the wrap, %.1f dB across it\n", rest.start,
                rest.gain, rest.LevelDb(rest.start, wrap - 0.1), rest.LevelDb(wrap - 0.1, wrap + 0.1));
    EXPECT_LT(rest.LevelDb(rest.start, end - 0.1), -80.0);
    EXPECT_LT(rest.LevelDb(wrap - 0.1, wrap + 0.1), -80.0);
}

TEST(SoundscapeCapture, MusicOnPlaysTheTrackAndMusicOffSilencesItWhileTheAmbienceGoesOn) {
    const std::vector<float> sky = SkySound();
    ASSERT_FALSE(sky.empty());
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    const double skyOnly = StartSkyLoop(session);
    SoundscapeSession::Wait(1.5);
    // Music on, as the menu does it.
    scape.SetVolume(SoundSlot::Music, -1000);
    scape.SetRepeats(SoundSlot::Music, kRepeatForever);
    scape.Play(SoundSlot::Music, kPlayControl);
    const double musicOn = session.Elapsed();
    SoundscapeSession::Wait(3.0);
    scape.Stop(SoundSlot::Music);
    const double musicOff = session.Elapsed();
    SoundscapeSession::Wait(1.5);
    const double end = session.Elapsed();
    session.Finish();

    // The sky is taken out of the mix: what is left is the music. The sky's fitted start also
    // tells how far the capture runs behind the clock of this test, to within one mixing
    // period (some 20 ms), which every window keeps clear of.
    const StereoSignal mix = ReadCapture();
    const Remainder music = Subtract(mix, sky, skyOnly, skyOnly + 0.1, musicOn - 0.2);
    const double lag = skyOnly - music.start;
    ASSERT_GE(lag, 0.0);
    const double before = music.LevelDb(music.start + 0.1, musicOn - lag - 0.1);
    const double during = music.LevelDb(musicOn - lag + 0.5, musicOff - lag);
    const double after = music.LevelDb(musicOff - lag + 0.05, end - lag - 0.1);
    std::printf("without the sky: %.1f dB before music on, %.1f dB with it, %.1f dB after music off\n", before, during,
                after);
    EXPECT_LT(before, -80.0);
    EXPECT_GT(during, -50.0) << "music on plays nothing";
    EXPECT_LT(after, -80.0) << "the music goes on after music off";
    EXPECT_GT(mix.LevelDb(musicOff - lag + 0.05, end - lag - 0.1), -40.0) << "the ambience stopped with the music";
}

// Where the listener is, the level of an ambient slot is its own (volume and master), with no
// distance law: the reference is the same sound on a path without 3D processing.
struct AmbientCase {
    SoundSlot slot;
    const char* type;
    int id;
    BOOL midi;
    long volume;
    float listenerX;
    double seconds;
};

class AmbientLevels : public ::testing::Test {
protected:
    // Plays the resource once on a plain mono path of the ambience performance.
    double Reference(SoundscapeSession& session, const AmbientCase& c) {
        CSoundscape& scape = session.Scape();
        tonalink::CSegment segment;
        scape.m_loader.LoadSegmentFromResource(tonalink::MakeIntResource(c.id), c.type, segment, c.midi);
        segment.Download(scape.m_ambience);
        tonalink::CAudioPath path;
        scape.m_ambience.CreateAudioPath(path, tonalink::DMUS_APATH_DYNAMIC_MONO, 64, 1);
        path.SetVolume(c.volume, 0);
        scape.m_ambience.PlaySegment(segment, &path, c.midi ? kPlayControl : kPlaySecondary, 0);
        return Hear(session, c.seconds, [&] { scape.m_ambience.Stop(segment, 0, 0); });
    }
    double Slot(SoundscapeSession& session, const AmbientCase& c) {
        CSoundscape& scape = session.Scape();
        LookFrom(scape, c.listenerX, 47.0f, 0.0f, c.listenerX + 1.0f, 1.0f);
        scape.SetVolume(c.slot, c.volume);
        scape.Play(c.slot, c.midi ? kPlayControl : kPlaySecondary);
        return Hear(session, c.seconds, [&] { scape.Stop(c.slot); });
    }
    // Lets what was just started play for the given seconds, stops it, and keeps its window.
    template <class Stop>
    double Hear(SoundscapeSession& session, double seconds, Stop&& stop) {
        const double from = session.Elapsed();
        SoundscapeSession::Wait(seconds);
        stop();
        const double to = session.Elapsed();
        SoundscapeSession::Wait(0.3);
        return Window(from, to);
    }
    // Windows are measured once the capture exists.
    double Window(double from, double to) {
        m_windows.push_back({from + 0.1, to - 0.05});
        return static_cast<double>(m_windows.size() - 1);
    }
    std::vector<std::pair<double, double>> m_windows;
};

TEST_F(AmbientLevels, AmbientSlotsSoundAtTheirOwnLevelsFromTheStartView) {
    const AmbientCase cases[] = {
        {SoundSlot::Sky, "SOUNDS", kSoundSkyAmbience, 0, 0, 0.0f, 1.2},
        {SoundSlot::Waves, "SOUNDS", kSoundBreakingWave, 0, WaveVolume(0.0f, 0.0f), 0.0f,
         1.2},  // over the centre: -20 dB
        {SoundSlot::Waves, "SOUNDS", kSoundBreakingWave, 0, WaveVolume(80.0f, 0.0f), 80.0f,
         1.2},  // 80 units out: full volume
        {SoundSlot::Music, "MIDI", kMusicIsland, 1, -1000, 0.0f, 2.5},
    };
    SoundscapeSession session;
    std::vector<std::pair<double, double>> pairs;
    for (const AmbientCase& c : cases) {
        const double reference = Reference(session, c);
        const double slot = Slot(session, c);
        pairs.push_back({reference, slot});
    }
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const auto level = [&](double index) {
        const auto [from, to] = m_windows[static_cast<std::size_t>(index)];
        return mix.LevelDb(from, to);
    };
    std::vector<double> slotLevels;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double reference = level(pairs[i].first);
        const double slot = level(pairs[i].second);
        slotLevels.push_back(slot);
        std::printf("slot %d volume %ld listener x %.0f: %.1f dB, intended %.1f dB\n", static_cast<int>(cases[i].slot),
                    cases[i].volume, cases[i].listenerX, slot, reference);
        EXPECT_NEAR(slot, reference, 1.5)
            << "slot " << static_cast<int>(cases[i].slot) << " at listener x " << cases[i].listenerX;
    }
    // The waves' own law: 20 dB louder from 80 units out than over the centre.
    EXPECT_NEAR(slotLevels[2] - slotLevels[1], 20.0, 1.5);
}

// Where the capture falls silent for good or for a while: the first frame of each run of
// digital silence (below a 16-bit step on both channels) that lasts at least `seconds` or
// runs to the end, or the capture's end while it is still heard, with the peak of the 5 ms
// before it.
struct Ending {
    double at = 0.0;
    float peak = 0.0f;
};
std::vector<Ending> Endings(const StereoSignal& mix, double seconds) {
    constexpr float kStep = 1.0f / 32768.0f;
    const auto window = static_cast<std::size_t>(0.005 * WaveCapture::kRate);
    const auto longEnough = static_cast<std::size_t>(seconds * WaveCapture::kRate);
    const auto quiet = [&](std::size_t i) { return std::fabs(mix.left[i]) < kStep && std::fabs(mix.right[i]) < kStep; };
    const auto endingAt = [&](std::size_t frame) {
        Ending ending{static_cast<double>(frame) / WaveCapture::kRate, 0.0f};
        for (std::size_t j = frame - window; j < frame; ++j) {
            ending.peak = std::max({ending.peak, std::fabs(mix.left[j]), std::fabs(mix.right[j])});
        }
        return ending;
    };
    std::vector<Ending> endings;
    for (std::size_t i = 0; i < mix.Frames();) {
        if (!quiet(i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < mix.Frames() && quiet(i)) ++i;
        if (start < window || (i - start < longEnough && i < mix.Frames())) continue;
        endings.push_back(endingAt(start));
    }
    // A capture that ends while it is heard ends there.
    if (mix.Frames() > window && !quiet(mix.Frames() - 1)) endings.push_back(endingAt(mix.Frames()));
    return endings;
}

TEST(SoundscapeCapture, SoundOffMusicOffAndTheEndRampDownWithoutAClick) {
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    const auto musicOn = [&] {
        scape.SetVolume(SoundSlot::Music, -1000);
        scape.SetRepeats(SoundSlot::Music, kRepeatForever);
        scape.Play(SoundSlot::Music, kPlayControl);
    };
    const auto soundOff = [&] {
        scape.Stop(SoundSlot::Waves);
        scape.Stop(SoundSlot::Sky);
        scape.Stop(SoundSlot::Raft);
    };
    // Sound off with the sky and the raft playing.
    StartSkyLoop(session);
    LoopRaft(scape);
    scape.SetMinDistance(SoundSlot::Raft, 5.0f);
    scape.SetSourcePosition(SoundSlot::Raft, 3.0f, 0.0f, 0.0f);
    scape.Play(SoundSlot::Raft, kPlaySecondary);
    SoundscapeSession::Wait(1.0);
    soundOff();
    SoundscapeSession::Wait(0.6);
    // Music off with the music alone.
    musicOn();
    SoundscapeSession::Wait(2.0);
    scape.Stop(SoundSlot::Music);
    SoundscapeSession::Wait(0.6);
    // The program quits with both playing.
    StartSkyLoop(session);
    musicOn();
    SoundscapeSession::Wait(1.5);
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const std::vector<Ending> endings = Endings(mix, 0.3);
    const char* what[] = {"sound off", "music off", "the end"};
    ASSERT_EQ(endings.size(), 3u) << "silent stretches after each stop";
    for (std::size_t i = 0; i < endings.size(); ++i) {
        std::printf("%s: silent from %.3f s, the 5 ms before it peak at %.5f\n", what[i], endings[i].at,
                    endings[i].peak);
        EXPECT_LT(endings[i].peak, 0.01f) << what[i] << " clicks";
    }
}

TEST(SoundscapeCapture, SourceOnTheListenersRightIsLouderOnTheRight) {
    // Eye, target, and a point 10 units to the viewer's right (the view direction crossed
    // with up); the left point is its mirror through the eye.
    struct View {
        float eye[3];
        float target[3];
        float right[3];
    };
    const View views[] = {
        {{0, 0, 0}, {0, 0, -1}, {10, 0, 0}},              // looking down -z: right is +x
        {{0, 47, 0}, {1, 47, 1}, {-7.071f, 47, 7.071f}},  // the start view, along the diagonal
        {{20, 5, -30}, {20, 5, -29}, {10, 5, -30}},       // looking down +z: right is -x
    };
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    LoopRaft(scape);
    scape.SetMinDistance(SoundSlot::Raft, 5.0f);
    struct Span {
        double from;
        double to;
    };
    std::vector<std::pair<Span, Span>> spans;
    for (const View& v : views) {
        LookFrom(scape, v.eye[0], v.eye[1], v.eye[2], v.target[0], v.target[2]);
        Span sides[2];
        for (int side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            scape.SetSourcePosition(SoundSlot::Raft, v.eye[0] + sign * (v.right[0] - v.eye[0]), v.right[1],
                                    v.eye[2] + sign * (v.right[2] - v.eye[2]));
            scape.Play(SoundSlot::Raft, kPlaySecondary);
            const double from = session.Elapsed();
            SoundscapeSession::Wait(0.8);
            scape.Stop(SoundSlot::Raft);
            sides[side] = {from + 0.1, session.Elapsed() - 0.05};
            SoundscapeSession::Wait(0.2);
        }
        spans.push_back({sides[0], sides[1]});
    }
    session.Finish();

    const StereoSignal mix = ReadCapture();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span right = spans[i].first;
        const Span left = spans[i].second;
        EXPECT_GT(mix.RightDb(right.from, right.to), mix.LeftDb(right.from, right.to) + 3.0) << "view " << i;
        EXPECT_GT(mix.LeftDb(left.from, left.to), mix.RightDb(left.from, left.to) + 3.0) << "view " << i;
    }
}

TEST(SoundscapeCapture, LevelFallsAsMinimumDistanceOverDistance) {
    struct Case {
        float distance;
        double expectedDb;  // relative to the level at the minimum distance
    };
    const float kMin = 5.0f;
    const Case cases[] = {{5.0f, 0.0}, {10.0f, -6.02}, {2.5f, 0.0}, {20.0f, -12.04}};
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    LookFrom(scape, 0, 0, 0, 0, -1);
    LoopRaft(scape);
    scape.SetMinDistance(SoundSlot::Raft, kMin);
    std::vector<std::pair<double, double>> spans;
    for (const Case& c : cases) {
        // Straight ahead, restarted each time so that every window hears the same stretch.
        scape.SetSourcePosition(SoundSlot::Raft, 0.0f, 0.0f, -c.distance);
        scape.Play(SoundSlot::Raft, kPlaySecondary);
        const double from = session.Elapsed();
        SoundscapeSession::Wait(1.0);
        scape.Stop(SoundSlot::Raft);
        spans.push_back({from + 0.1, from + 0.9});
        SoundscapeSession::Wait(0.2);
    }
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const double atMinimum = mix.LevelDb(spans[0].first, spans[0].second);
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_NEAR(mix.LevelDb(spans[i].first, spans[i].second) - atMinimum, cases[i].expectedDb, 0.5)
            << "at distance " << cases[i].distance;
    }
}

TEST(SoundscapeCapture, StopEndsEveryOverlappingInstance) {
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    LoopRaft(scape);
    // First one instance, then two started together: the same stretch of the loop, twice.
    scape.Play(SoundSlot::Raft, kPlaySecondary);
    const double single = session.Elapsed();
    SoundscapeSession::Wait(0.8);
    scape.Stop(SoundSlot::Raft);
    SoundscapeSession::Wait(0.3);
    scape.Play(SoundSlot::Raft, kPlaySecondary);
    scape.Play(SoundSlot::Raft, kPlaySecondary);
    const double pair = session.Elapsed();
    SoundscapeSession::Wait(0.8);
    scape.Stop(SoundSlot::Raft);
    const double stopped = session.Elapsed();
    SoundscapeSession::Wait(0.8);
    const double end = session.Elapsed();
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const double one = mix.LevelDb(single + 0.1, single + 0.7);
    const double two = mix.LevelDb(pair + 0.1, pair + 0.7);
    std::printf("one instance %.1f dB, two %.1f dB\n", one, two);
    EXPECT_GT(two, one + 2.5) << "the second instance did not join the first";
    // From 0.2 s on: the stop's fade (some 65 ms, the last of it just above silence) is over
    // even when the capture runs behind this test's clock, as it does on a loaded machine.
    EXPECT_LT(mix.LevelDb(stopped + 0.2, end - 0.05), -120.0) << "an instance plays on after the stop";
}

TEST(SoundscapeCapture, CountedRepeatsPlayBackToBackThenEnd) {
    // Slot 0, a gull's cry of 0.79 s, played three times over.
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    scape.SetRepeats(SoundSlot::GullCry, 2);
    scape.Play(SoundSlot::GullCry, kPlaySecondary);
    const double played = session.Elapsed();
    SoundscapeSession::Wait(3.2);
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const double onset = mix.Onset(-80.0);
    ASSERT_GE(onset, 0.0);
    EXPECT_LE(onset, played + 0.1);
    EXPECT_GT(mix.LevelDb(onset + 1.6, onset + 2.3), -80.0) << "the third play is missing";
    EXPECT_LT(mix.LevelDb(onset + 2.5, onset + 3.0), -120.0) << "more plays than counted";
}

TEST(SoundscapeCapture, PathVolumeFadesOverItsDuration) {
    // The raft's loop twice from its start, once steady and once fading to -30 dB over 1 s
    // from 0.5 s in: window by window, the difference is the fade.
    SoundscapeSession session;
    CSoundscape& scape = session.Scape();
    scape.SetRepeats(SoundSlot::Raft, kRepeatForever);
    double starts[2] = {};
    for (int run = 0; run < 2; ++run) {
        scape.SetVolume(SoundSlot::Raft, 0);
        scape.Play(SoundSlot::Raft, kPlaySecondary);
        starts[run] = session.Elapsed();
        SoundscapeSession::Wait(0.5);
        if (run == 1) scape.m_slots[kRaftIndex].SetVolume(-3000, 1000);
        SoundscapeSession::Wait(1.6);
        scape.Stop(SoundSlot::Raft);
        SoundscapeSession::Wait(0.2);
    }
    session.Finish();

    const StereoSignal mix = ReadCapture();
    const auto fade = [&](double from, double to) {
        return mix.LevelDb(starts[1] + from, starts[1] + to) - mix.LevelDb(starts[0] + from, starts[0] + to);
    };
    const double before = fade(0.1, 0.45);
    const double halfway = fade(0.9, 1.1);  // -15 dB, in hundredths of a decibel a straight line
    const double after = fade(1.6, 2.0);
    std::printf("the fade: %.1f dB before, %.1f dB halfway, %.1f dB after\n", before, halfway, after);
    EXPECT_NEAR(before, 0.0, 1.0);
    EXPECT_NEAR(halfway, -15.0, 3.0);
    EXPECT_NEAR(after, -30.0, 1.0);
}

}  // namespace
}  // namespace audio_test
