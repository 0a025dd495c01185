/*
 * Runs CSoundscape against a fake audio platform that records calls as text, and checks the sound
 * engine by reading that log. The fixture installs the fake and registers the sounds before any
 * soundscape exists, and its destructor ends the soundscape and then looks for leaks, misuse and
 * unbalanced COM calls. Small text helpers find a call in the log and take out its object or an
 * argument, so a test can follow one object from start-up to its later use. Other tests compare
 * whole calls with numbered names such as Segment5, and so depend on the order in which start-up
 * creates things.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/soundscape.h"
#include "audio/tonalink_fake/fake_platform.h"
#include "platform/resource_ids.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Strings = std::vector<std::string>;

// Each resource of the slot table, with a distinct size so the log shows which one was read.
struct Asset {
    const char* type;
    int id;
    std::size_t size;
};
constexpr Asset kAssets[] = {{"SOUNDS", kSoundGullCryLong, 101}, {"SOUNDS", kSoundGullCryLaugh, 102},
                             {"SOUNDS", kSoundRaftLoop, 103},    {"SOUNDS", kSoundSkyAmbience, 104},
                             {"MIDI", kMusicIsland, 105},        {"SOUNDS", kSoundBreakingWave, 106}};

class SoundscapeTest : public ::testing::Test {
protected:
    SoundscapeTest() {
        // The fake has to be in place before a CSoundscape is built, because the constructor
        // already calls CoInitialize.
        fake.Install();
        fake.NameHandle(window, "Window");
        for (const Asset& asset : kAssets)
            fake.AddResource(asset.type, asset.id, std::vector<std::uint8_t>(asset.size));
    }
    ~SoundscapeTest() override {
        // The member would otherwise be destroyed only after this body, and the checks below would
        // report everything it still holds. For a test that has already reset it, this does
        // nothing.
        soundscape.reset();
        EXPECT_THAT(fake.Leaks(), IsEmpty());
        EXPECT_THAT(fake.Misuse(), IsEmpty());
        EXPECT_EQ(fake.ComBalance(), 0);
    }

    // Kept out of the constructor so that a test can also look at a soundscape that was built but
    // not initialized, or script a failure first.
    void Start() {
        soundscape = std::make_unique<CSoundscape>();
        soundscape->Initialize(window);
    }

    tonalink_fake::FakePlatform fake;
    // An arbitrary non-null value that serves only as a token; no window stands behind it.
    HWND window = reinterpret_cast<HWND>(0x1234);
    std::unique_ptr<CSoundscape> soundscape;
};

// Whether a recorded call matches a pattern ('*' any text), as the platform's own matching.
bool Matches(std::string_view call, std::string_view pattern) {
    // The pattern has to cover the whole call: once it is used up, the call must be used up too. A
    // pattern for the beginning of a call therefore needs a '*' at its end.
    if (pattern.empty()) return call.empty();
    // The star first tries to stand for nothing, then takes one character and stays in the
    // pattern. With "*.StopEx(*" it takes in "Performance1" one character at a time until
    // ".StopEx(" fits.
    if (pattern[0] == '*')
        return Matches(call, pattern.substr(1)) || (!call.empty() && Matches(call.substr(1), pattern));
    return !call.empty() && call[0] == pattern[0] && Matches(call.substr(1), pattern.substr(1));
}

// The first call of the log matching the pattern, or "".
std::string First(const Strings& log, const std::string& pattern) {
    for (const std::string& call : log) {
        if (Matches(call, pattern)) return call;
    }
    return "";
}

// The object a recorded call was made on: "Segment4" of "Segment4.Download(Performance2)".
std::string Object(const std::string& call) {
    const std::size_t dot = call.find('.');
    const std::size_t paren = call.find('(');
    // The dot has to come before the parenthesis, or the one in an argument such as 10.5 would be
    // taken. For a plain function or an empty call the result is "": with neither character
    // present both positions are npos, and npos is not less than npos.
    return dot < paren ? call.substr(0, dot) : "";
}

// The n-th argument (from 0) of a recorded call whose arguments hold no commas of their own.
std::string Argument(const std::string& call, int n) {
    // The caller must ask for an argument that exists, because a failed search for a comma would
    // wrap the position round to the start of the text.
    std::size_t from = call.find('(') + 1;
    for (int i = 0; i < n; ++i) from = call.find(", ", from) + 2;
    // The last argument has no comma after it, so find returns npos and the closing parenthesis is
    // the smaller. For "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null,
    // Path4)", 3 gives "128" and 7 gives "Path4".
    const std::size_t to = std::min(call.find(", ", from), call.rfind(')'));
    return call.substr(from, to - from);
}

TEST_F(SoundscapeTest, ConstructionCreatesNothingButTheComBracket) {
    soundscape = std::make_unique<CSoundscape>();
    EXPECT_THAT(fake.Calls(), ElementsAre("CoInitialize(null)"));
    // The listener's position can be read before Initialize, and it starts at the origin.
    const float* position = soundscape->GetListenerPosition();
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(position[1], 0.0f);
    EXPECT_EQ(position[2], 0.0f);
}

// What every slot holds and where it plays, read through the slot operations and the objects
// the platform recorded: the resource loaded into the slot's segment, the performance it is
// downloaded to and played on, whether its buffer keeps 3D processing.
TEST_F(SoundscapeTest, EverySlotHoldsItsSoundAndPlaysWhereItBelongs) {
    Start();
    // This is a copy, since the loop below clears the log for each slot and still needs the
    // start-up calls.
    const Strings startUp = fake.Calls();
    EXPECT_THAT(fake.CallsMatching("*PlaySegmentEx*"), IsEmpty()) << "nothing plays before the scene asks";
    // The effects performance mixes positioned sounds (its paths are 3D); the ambience one is
    // stereo with reverb. Both are raised by 10 dB.
    const std::string effects = Object(First(startUp, "*.InitAudio(&Music1, null, null, 6, 64, 0, null)"));
    // The fourth argument, 6 or 1, is what tells the two performances apart in the log.
    const std::string ambience = Object(First(startUp, "*.InitAudio(&Music1, null, null, 1, 64, 0, null)"));
    // An empty name would turn the patterns built from it into ones that match the wrong thing or
    // nothing, so the test stops here instead.
    ASSERT_NE(effects, "");
    ASSERT_NE(ambience, "");
    ASSERT_NE(effects, ambience);
    // The volume is in hundredths of a decibel, so 10 dB is written as 1000.
    for (const std::string& performance : {effects, ambience})
        EXPECT_THAT(fake.CallsMatching(performance + ".SetGlobalParam(GUID_PerfMasterVolume, *"),
                    ElementsAre(performance + ".SetGlobalParam(GUID_PerfMasterVolume, 1000, 4)"));

    struct Expected {
        SoundSlot slot;
        std::string resource;
        bool onEffects;  // and positioned in 3D; the others sound at their own level anywhere
        bool music;
    };
    // The ids are literal numbers while kAssets uses the named constants, so a constant whose
    // value changes makes the search for the loaded resource fail.
    const Expected slots[] = {
        {SoundSlot::GullCry, "SOUNDS#123", true, false}, {SoundSlot::GullLaugh, "SOUNDS#126", true, false},
        {SoundSlot::Raft, "SOUNDS#122", true, false},    {SoundSlot::Sky, "SOUNDS#135", false, false},
        {SoundSlot::Waves, "SOUNDS#179", false, false},  {SoundSlot::Music, "MIDI#178", false, true},
    };
    std::set<std::string> segments;
    std::set<std::string> paths;
    std::set<std::string> buffers;
    for (const Expected& e : slots) {
        SCOPED_TRACE(e.resource);
        // With the log emptied, the first match of each pattern below belongs to this slot.
        fake.ClearCalls();
        // The music gets a different flag from the effects, so the comparison below would notice a
        // Play that passes on a fixed value.
        const DWORD flags = e.music ? kPlayControl : kPlaySecondary;
        ASSERT_TRUE(soundscape->Play(e.slot, flags));
        ASSERT_TRUE(soundscape->SetSourcePosition(e.slot, 1, 2, 3));
        ASSERT_TRUE(soundscape->SetRepeats(e.slot, kRepeatForever));
        ASSERT_TRUE(soundscape->SetVolume(e.slot, -300));
        ASSERT_TRUE(soundscape->Stop(e.slot));
        // "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)"
        const std::string play = First(fake.Calls(), "*.PlaySegmentEx(*");
        const std::string performance = Object(play);
        const std::string segment = Argument(play, 0);
        const std::string path = Argument(play, 7);
        // The buffer's name does not appear in the play call, so it is learned from the position
        // set above, whose coordinates 1, 2, 3 end up on it.
        const std::string buffer = Object(First(fake.Calls(), "*.SetPosition(1, 2, 3, 0)"));
        segments.insert(segment);
        paths.insert(path);
        buffers.insert(buffer);

        EXPECT_EQ(performance, e.onEffects ? effects : ambience);
        EXPECT_EQ(Argument(play, 3), std::to_string(flags)) << "the caller's flags, as given";
        EXPECT_THAT(fake.CallsMatching("*.StopEx(*"), ElementsAre(performance + ".StopEx(" + segment + ", 0, 0)"));
        EXPECT_THAT(fake.CallsMatching("*.SetRepeats(*"), ElementsAre(segment + ".SetRepeats(0xffffffff)"));
        EXPECT_THAT(fake.CallsMatching("*.SetVolume(*"), ElementsAre(path + ".SetVolume(-300, 0)"));
        // The segment the slot plays holds the slot's sound, downloaded where it plays.
        const auto load = std::find_if(startUp.begin(), startUp.end(), [&](const std::string& call) {
            // The space after the resource closes its number, so an id cannot match a longer one
            // that begins with the same digits.
            return call.find("memory " + e.resource + " ") != std::string::npos;
        });
        ASSERT_NE(load, startUp.end());
        // The load entry names the resource but not the segment. The first call made on a segment
        // from there on is taken to concern the one just loaded.
        const auto next =
            std::find_if(load, startUp.end(), [](const std::string& call) { return call.starts_with("Segment"); });
        ASSERT_NE(next, startUp.end());
        EXPECT_EQ(Object(*next), segment);
        // The download must name the same performance the slot later plays on; the match is exact,
        // with no wildcard.
        EXPECT_NE(std::find(startUp.begin(), startUp.end(), segment + ".Download(" + performance + ")"), startUp.end());
        // Comparing two truth values checks both directions: the MIDI parameter must be set on the
        // music's segment and must be absent from the others. The next line does the same for the
        // buffer mode.
        EXPECT_EQ(First(startUp, segment + ".SetParam(GUID_StandardMIDIFile, *") != "", e.music);
        EXPECT_EQ(First(startUp, buffer + ".SetMode(2, 0)") != "", !e.onEffects) << "3D processing off when ambient";
    }
    // Six different names in each set show that no two slots share a segment, a path or a buffer,
    // so changing one slot cannot alter another.
    EXPECT_EQ(segments.size(), 6u);
    EXPECT_EQ(paths.size(), 6u);
    EXPECT_EQ(buffers.size(), 6u);
}

TEST_F(SoundscapeTest, ShutdownStopsBothPerformancesThenReleasesEverythingOnce) {
    Start();
    // The names are read from the start-up calls now, because the log is cleared before the
    // shutdown is watched.
    const std::string effects = Object(First(fake.Calls(), "*.InitAudio(&Music1, null, null, 6, *"));
    const std::string ambience = Object(First(fake.Calls(), "*.InitAudio(&Music1, null, null, 1, *"));
    fake.ClearCalls();
    soundscape.reset();
    const Strings& calls = fake.Calls();
    // Whatever plays is silenced first, on both performances, before anything is let go.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_THAT(Strings(calls.begin(), calls.begin() + 2),
                ElementsAre(effects + ".Stop(null, null, 0, 0)", ambience + ".Stop(null, null, 0, 0)"));
    // The parenthesis in the pattern keeps StopEx out of the count. The shutdown stops whole
    // performances and does not go slot by slot.
    EXPECT_THAT(fake.CallsMatching("*.Stop(*"), SizeIs(2));
    EXPECT_THAT(fake.CallsMatching("*.StopEx(*"), IsEmpty());
    // Each segment leaves its performance before it is released, each performance is closed
    // down before it is released, and COM is left last.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string object = Object(calls[i]);
        if (!calls[i].ends_with(".Release()")) continue;
        // Only segments and performances have a step that must precede their release; for other
        // objects the text is empty and the loop moves on.
        const std::string before = object.starts_with("Segment")       ? ".Unload("
                                   : object.starts_with("Performance") ? ".CloseDown("
                                                                       : "";
        if (before.empty()) continue;
        // Only the calls before this one are searched. For "Segment4.Release()" one of them has to
        // match "Segment4.Unload(*"; an Unload that came later would not count.
        EXPECT_NE(First(Strings(calls.begin(), calls.begin() + static_cast<long>(i)), object + before + "*"), "")
            << calls[i];
    }
    EXPECT_EQ(calls.back(), "CoUninitialize()");
    // The fixture's destructor checks that nothing is left held.
}

TEST_F(SoundscapeTest, PlayedSlotsGiveBackTheirStatesToo) {
    // Playing hands out a segment state each time, and nothing here stops or frees them. Whether
    // they were given back is decided by the leak check in the fixture's destructor.
    Start();
    soundscape->Play(SoundSlot::Sky, kPlaySecondary);
    soundscape->Play(SoundSlot::Sky, kPlaySecondary);  // a second instance; the first goes on sounding
    soundscape->Play(SoundSlot::Music, kPlayControl);
    EXPECT_THAT(fake.CallsMatching("*PlaySegmentEx*"),
                ElementsAre("Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
                            "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
                            "Performance2.PlaySegmentEx(Segment5, null, null, 512, 0, &out, null, Path6)"));
    // Playing a slot again must not stop the instance that is already sounding.
    EXPECT_THAT(fake.CallsMatching("*StopEx*"), IsEmpty());
}

TEST_F(SoundscapeTest, SlotOperationsReachTheirSlot) {
    Start();
    fake.ClearCalls();
    EXPECT_TRUE(soundscape->SetRepeats(SoundSlot::Raft, kRepeatForever));
    EXPECT_TRUE(soundscape->SetVolume(SoundSlot::Raft, 0));
    EXPECT_TRUE(soundscape->SetMinDistance(SoundSlot::Raft, 5.0f));
    EXPECT_TRUE(soundscape->SetSourcePosition(SoundSlot::Raft, 10.5f, 3.0f, -20.0f));
    EXPECT_TRUE(soundscape->Play(SoundSlot::Raft, kPlaySecondary));
    EXPECT_TRUE(soundscape->Stop(SoundSlot::Raft));
    EXPECT_TRUE(soundscape->SetVolume(SoundSlot::Music, -1000));
    EXPECT_TRUE(soundscape->Stop(SoundSlot::Music));
    // The eight operations leave ten calls, because Play alone makes three: it starts the segment,
    // asks the state for its newer interface and releases the first one. Repeats go to the
    // segment, volume to the path, distance and position to the buffer.
    EXPECT_THAT(fake.Calls(), ElementsAre("Segment3.SetRepeats(0xffffffff)", "Path3.SetVolume(0, 0)",
                                          "Buffer3.SetMinDistance(5, 0)", "Buffer3.SetPosition(10.5, 3, -20, 0)",
                                          "Performance1.PlaySegmentEx(Segment3, null, null, 128, 0, &out, null, Path3)",
                                          "State1.QueryInterface(IID_IDirectMusicSegmentState8, &out)",
                                          "State1.Release()", "Performance1.StopEx(Segment3, 0, 0)",
                                          "Path6.SetVolume(-1000, 0)", "Performance2.StopEx(Segment5, 0, 0)"));
}

TEST_F(SoundscapeTest, PlayAndStopUseThePerformanceTheSlotWasCreatedOn) {
    Start();
    fake.ClearCalls();
    // Waves and Music have crossed numbers: Waves is Segment6 on Path5, Music is Segment5 on
    // Path6. The expected lists below follow the order of this array, so Segment6 comes before
    // Segment5 there.
    const SoundSlot slots[] = {SoundSlot::GullCry, SoundSlot::GullLaugh, SoundSlot::Raft,
                               SoundSlot::Sky,     SoundSlot::Waves,     SoundSlot::Music};
    for (SoundSlot slot : slots) {
        EXPECT_TRUE(soundscape->Play(slot, kPlaySecondary));
        EXPECT_TRUE(soundscape->Stop(slot));
    }
    EXPECT_THAT(fake.CallsMatching("*.StopEx(*"),
                ElementsAre("Performance1.StopEx(Segment1, 0, 0)", "Performance1.StopEx(Segment2, 0, 0)",
                            "Performance1.StopEx(Segment3, 0, 0)", "Performance2.StopEx(Segment4, 0, 0)",
                            "Performance2.StopEx(Segment6, 0, 0)", "Performance2.StopEx(Segment5, 0, 0)"));
    EXPECT_THAT(fake.CallsMatching("*.PlaySegmentEx(*"),
                ElementsAre("Performance1.PlaySegmentEx(Segment1, null, null, 128, 0, &out, null, Path1)",
                            "Performance1.PlaySegmentEx(Segment2, null, null, 128, 0, &out, null, Path2)",
                            "Performance1.PlaySegmentEx(Segment3, null, null, 128, 0, &out, null, Path3)",
                            "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
                            "Performance2.PlaySegmentEx(Segment6, null, null, 128, 0, &out, null, Path5)",
                            "Performance2.PlaySegmentEx(Segment5, null, null, 128, 0, &out, null, Path6)"));
}

TEST_F(SoundscapeTest, TheListenerIsStoredAndCopiedOnlyByUpdateListener) {
    Start();
    fake.ClearCalls();
    // Until the camera says otherwise the listener stands at the origin, its top up.
    EXPECT_TRUE(soundscape->UpdateListener(SoundSlot::Raft));
    EXPECT_THAT(fake.Calls(),
                ElementsAre("Listener1.SetPosition(0, 0, 0, 0)", "Listener1.SetOrientation(0, 0, 0, 0, 1, 0, 0)"));
    fake.ClearCalls();
    // The two setters only store their values, which is why the log must still be empty after
    // them. The platform hears of the change at the next UpdateListener.
    EXPECT_TRUE(soundscape->SetListenerPosition(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(soundscape->SetListenerOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_THAT(fake.Calls(), IsEmpty());
    const float* position = soundscape->GetListenerPosition();
    EXPECT_EQ(position[1], 2.0f);

    // The slot passed in selects the path through which the listener is reached. The first three
    // numbers of the orientation are the front vector, the next three the top.
    EXPECT_TRUE(soundscape->UpdateListener(SoundSlot::Raft));
    EXPECT_THAT(fake.Calls(),
                ElementsAre("Listener1.SetPosition(1, 2, 3, 0)", "Listener1.SetOrientation(0, 0, -1, 0, 1, 0, 0)"));
}

TEST_F(SoundscapeTest, SlotSixAndAboveAreRefusedWithoutAnyCall) {
    Start();
    fake.ClearCalls();
    // The six slots have the indices 0 to 5, so 6 is the first one past the end; 7 and 1000 lie
    // further out. Each operation has to return false before it touches the platform.
    for (int index : {6, 7, 1000}) {
        const auto slot = static_cast<SoundSlot>(index);
        EXPECT_FALSE(soundscape->Play(slot, kPlaySecondary));
        EXPECT_FALSE(soundscape->Stop(slot));
        EXPECT_FALSE(soundscape->SetVolume(slot, 0));
        EXPECT_FALSE(soundscape->SetRepeats(slot, kRepeatForever));
        EXPECT_FALSE(soundscape->SetSourcePosition(slot, 1, 2, 3));
        EXPECT_FALSE(soundscape->SetMinDistance(slot, 5));
        EXPECT_FALSE(soundscape->UpdateListener(slot));
    }
    EXPECT_THAT(fake.Calls(), IsEmpty());
}

TEST_F(SoundscapeTest, AFailedStartUpLeavesItUninitialisedAndStopsNothingAtTheEnd) {
    struct Case {
        // A pattern for the call that is made to fail; text and line are what the exception must
        // then carry.
        const char* failing;
        const char* text;
        int line;
    };
    // The failures strike different stages of the start-up, from the first object created to the
    // music's segment, so the cleanup is tried with little and with much already built.
    const Case cases[] = {
        {"CoCreateInstance(CLSID_DirectMusic,*", "CDirectMusic::Initialize()", 139},
        {"Performance2.InitAudio*", "CAPathPerformance::Initialize()", 142},
        {"Path5.GetObjectInPath(0x0, 0x8000,*", "CAudioPath::Get3DListener()", 188},
        {"FindResourceA(null, #179, SOUNDS)", "CDLSLoader::LoadSegmentFromResource()", 296},
        {"Segment5.SetParam*", "CDLSLoader::LoadSegmentFromResource()", 323},
    };
    for (const Case& c : cases) {
        // Each case needs a fake of its own: patterns such as "Path5" and "Segment5" count on a
        // numbering that starts afresh, and a scripted failure must not reach the next case.
        tonalink_fake::FakePlatform local;
        local.Install();
        for (const Asset& asset : kAssets)
            local.AddResource(asset.type, asset.id, std::vector<std::uint8_t>(asset.size));
        local.Fail(c.failing, tonalink::DSERR_NODRIVER);
        {
            // The inner block ends this object's life before the checks below, so they also see
            // what its destructor did, while the local fake is still installed.
            CSoundscape failed;
            try {
                failed.Initialize(window);
                // Reached only when Initialize did not throw, which would mean that the scripted
                // failure was missed or swallowed.
                ADD_FAILURE() << c.failing;
            } catch (const tonalink::CDMusicException& e) {
                EXPECT_STREQ(e.m_memberFunction, c.text);
                EXPECT_EQ(e.m_line, c.line);
            }
        }
        // Start-up did not finish, so the destructor must not stop the performances, even where
        // some of them had already been created.
        EXPECT_THAT(local.CallsMatching("*.Stop(*"), IsEmpty()) << c.failing;
        EXPECT_THAT(local.Leaks(), IsEmpty()) << c.failing;
        EXPECT_EQ(local.ComBalance(), 0);
    }
    fake.Install();  // the fixture's platform again, for its own checks
}

TEST_F(SoundscapeTest, ANeverInitialisedSoundscapeStopsNothing) {
    soundscape = std::make_unique<CSoundscape>();
    // Destroyed here and not by the fixture, so that the closing COM call is in the log when it is
    // compared.
    soundscape.reset();
    EXPECT_THAT(fake.Calls(), ElementsAre("CoInitialize(null)", "CoUninitialize()"));
}

TEST_F(SoundscapeTest, AStopAllThatFailsAtShutdownDoesNotEscapeTheDestructor) {
    Start();
    fake.Fail("Performance1.Stop(*", tonalink::DSERR_BUFFERLOST);
    fake.ClearCalls();
    // An exception leaving a destructor that is noexcept, as destructors are by default, would end
    // the whole test program and not just fail this line.
    EXPECT_NO_THROW(soundscape.reset());
    // The second performance must still be stopped after the first one has failed. The fixture's
    // destructor then checks that the release went through as well.
    EXPECT_THAT(fake.CallsMatching("*.Stop(*"),
                ElementsAre("Performance1.Stop(null, null, 0, 0)", "Performance2.Stop(null, null, 0, 0)"));
}

}  // namespace
