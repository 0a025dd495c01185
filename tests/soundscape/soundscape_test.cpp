#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/soundscape.h"
#include "audio/tonalink_fake/fake_platform.h"
#include "platform/resource_ids.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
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
        fake.Install();
        fake.NameHandle(window, "Window");
        for (const Asset& asset : kAssets)
            fake.AddResource(asset.type, asset.id, std::vector<std::uint8_t>(asset.size));
    }
    ~SoundscapeTest() override {
        soundscape.reset();
        EXPECT_THAT(fake.Leaks(), IsEmpty());
        EXPECT_THAT(fake.Misuse(), IsEmpty());
        EXPECT_EQ(fake.ComBalance(), 0);
    }

    void Start() {
        soundscape = std::make_unique<CSoundscape>();
        soundscape->Initialize(window);
    }

    tonalink_fake::FakePlatform fake;
    HWND window = reinterpret_cast<HWND>(0x1234);
    std::unique_ptr<CSoundscape> soundscape;
};

// The calls of start-up, in order, from the construction of the soundscape.
Strings StartUpCalls() {
    Strings calls = {
        "CoInitialize(null)",
        "CoCreateInstance(CLSID_DirectMusic, null, 3, IID_IDirectMusic8)",
        "Music1.SetDirectSound(null, Window)",
        "CoCreateInstance(CLSID_DirectMusicLoader, null, 1, IID_IDirectMusicLoader8)",
        "CoCreateInstance(CLSID_DirectMusicPerformance, null, 3, IID_IDirectMusicPerformance8)",
        "Performance1.InitAudio(&Music1, null, null, 6, 64, 0, null)",
        "CoCreateInstance(CLSID_DirectMusicPerformance, null, 3, IID_IDirectMusicPerformance8)",
        "Performance2.InitAudio(&Music1, null, null, 1, 64, 0, null)",
        "Performance1.SetGlobalParam(GUID_PerfMasterVolume, 1000, 4)",
        "Performance2.SetGlobalParam(GUID_PerfMasterVolume, 1000, 4)",
    };
    for (int slot = 0; slot < 6; ++slot) {
        const std::string performance = slot < 3 ? "Performance1" : "Performance2";
        const std::string path = "Path" + std::to_string(slot + 1);
        const std::string listener = slot < 3 ? "Listener1" : "Listener2";
        calls.push_back(performance + ".CreateStandardAudioPath(6, 64, 1, &out)");
        calls.push_back(path + ".GetObjectInPath(0xfffffffb, 0x6000, 0, GUID_NULL, 0, IID_IDirectSound3DBuffer, &out)");
        calls.push_back(path + ".GetObjectInPath(0x0, 0x8000, 0, GUID_NULL, 0, IID_IDirectSound3DListener, &out)");
    }
    // The ambient slots' buffers leave 3D processing before anything is loaded.
    for (int slot = 3; slot < 6; ++slot) calls.push_back("Buffer" + std::to_string(slot + 1) + ".SetMode(2, 0)");
    // Loading order: slots 0, 1, 2, 3, then the music (slot 5), then the waves (slot 4).
    const int order[] = {0, 1, 2, 3, 5, 4};
    int segment = 0;
    for (int slot : order) {
        const Asset& asset = kAssets[slot == 5 ? 4 : slot == 4 ? 5 : slot];
        const std::string name = std::string(asset.type) + "#" + std::to_string(asset.id);
        const std::string seg = "Segment" + std::to_string(++segment);
        calls.push_back("FindResourceA(null, #" + std::to_string(asset.id) + ", " + asset.type + ")");
        calls.push_back("LoadResource(null, " + name + ")");
        calls.push_back("SizeofResource(null, " + name + ")");
        calls.push_back("Loader1.GetObject(CLSID_DirectMusicSegment, valid 0x402, size 848, memory " + name + " " +
                        std::to_string(asset.size) + " bytes, IID_IDirectMusicSegment8, &out)");
        if (slot == 5) calls.push_back(seg + ".SetParam(GUID_StandardMIDIFile, 0xffffffff, 0x0, 0, null)");
        calls.push_back(seg + ".Download(" + (slot < 3 ? "Performance1" : "Performance2") + ")");
    }
    return calls;
}

TEST_F(SoundscapeTest, ConstructionCreatesNothingButTheComBracket) {
    soundscape = std::make_unique<CSoundscape>();
    EXPECT_THAT(fake.Calls(), ElementsAre("CoInitialize(null)"));
    EXPECT_EQ(soundscape->m_bInitialized, 0);
    const float* position = soundscape->GetListenerPosition();
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(soundscape->m_listenerTop[1], 1.0f);
}

TEST_F(SoundscapeTest, StartUpMakesEveryCallInOrder) {
    soundscape = std::make_unique<CSoundscape>();
    EXPECT_TRUE(soundscape->Initialize(window));
    EXPECT_EQ(soundscape->m_bInitialized, 1);
    EXPECT_THAT(fake.Calls(), ElementsAreArray(StartUpCalls()));
}

TEST_F(SoundscapeTest, ShutdownStopsBothPerformancesThenReleasesEverythingOnce) {
    Start();
    fake.ClearCalls();
    soundscape.reset();

    Strings expected = {"Performance1.Stop(null, null, 0, 0)", "Performance2.Stop(null, null, 0, 0)"};
    // Slots from 5 down to 0: buffer, listener, the segment unloaded then released, the path.
    const int segmentOfSlot[] = {1, 2, 3, 4, 6, 5};
    for (int slot = 5; slot >= 0; --slot) {
        const std::string seg = "Segment" + std::to_string(segmentOfSlot[slot]);
        expected.push_back("Buffer" + std::to_string(slot + 1) + ".Release()");
        expected.push_back(std::string(slot < 3 ? "Listener1" : "Listener2") + ".Release()");
        expected.push_back(seg + ".Unload(" + (slot < 3 ? "Performance1" : "Performance2") + ")");
        expected.push_back(seg + ".Release()");
        expected.push_back("Path" + std::to_string(slot + 1) + ".Release()");
    }
    const Strings rest = {"Performance2.CloseDown()",
                          "Performance2.Release()",
                          "Performance1.CloseDown()",
                          "Performance1.Release()",
                          "Loader1.ClearCache(GUID_DirectMusicAllTypes)",
                          "Loader1.CollectGarbage()",
                          "Loader1.Release()",
                          "Music1.Release()",
                          "CoUninitialize()"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_THAT(fake.Calls(), ElementsAreArray(expected));
    // The fixture's destructor checks that nothing is left held.
}

TEST_F(SoundscapeTest, PlayedSlotsGiveBackTheirStatesToo) {
    Start();
    soundscape->Play(SoundSlot::Sky, kPlaySecondary);
    soundscape->Play(SoundSlot::Sky, kPlaySecondary);  // a second instance; the first goes on sounding
    soundscape->Play(SoundSlot::Music, kPlayControl);
    EXPECT_THAT(fake.CallsMatching("*PlaySegmentEx*"),
                ElementsAre("Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
                            "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
                            "Performance2.PlaySegmentEx(Segment5, null, null, 512, 0, &out, null, Path6)"));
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
    EXPECT_TRUE(soundscape->SetListenerPosition(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(soundscape->SetListenerOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_THAT(fake.Calls(), IsEmpty());
    const float* position = soundscape->GetListenerPosition();
    EXPECT_EQ(position[1], 2.0f);

    EXPECT_TRUE(soundscape->UpdateListener(SoundSlot::Raft));
    EXPECT_THAT(fake.Calls(),
                ElementsAre("Listener1.SetPosition(1, 2, 3, 0)", "Listener1.SetOrientation(0, 0, -1, 0, 1, 0, 0)"));
}

TEST_F(SoundscapeTest, SlotSixAndAboveAreRefusedWithoutAnyCall) {
    Start();
    fake.ClearCalls();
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
        const char* failing;
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"CoCreateInstance(CLSID_DirectMusic,*", "CDirectMusic::Initialize()", 139},
        {"Performance2.InitAudio*", "CAPathPerformance::Initialize()", 142},
        {"Path5.GetObjectInPath(0x0, 0x8000,*", "CAudioPath::Get3DListener()", 188},
        {"FindResourceA(null, #179, SOUNDS)", "CDLSLoader::LoadSegmentFromResource()", 296},
        {"Segment5.SetParam*", "CDLSLoader::LoadSegmentFromResource()", 323},
    };
    for (const Case& c : cases) {
        tonalink_fake::FakePlatform local;
        local.Install();
        for (const Asset& asset : kAssets)
            local.AddResource(asset.type, asset.id, std::vector<std::uint8_t>(asset.size));
        local.Fail(c.failing, tonalink::DSERR_NODRIVER);
        {
            CSoundscape failed;
            try {
                failed.Initialize(window);
                ADD_FAILURE() << c.failing;
            } catch (const tonalink::CDMusicException& e) {
                EXPECT_STREQ(e.m_memberFunction, c.text);
                EXPECT_EQ(e.m_line, c.line);
            }
            EXPECT_EQ(failed.m_bInitialized, 0);
        }
        EXPECT_THAT(local.CallsMatching("*.Stop(*"), IsEmpty()) << c.failing;
        EXPECT_THAT(local.Leaks(), IsEmpty()) << c.failing;
        EXPECT_EQ(local.ComBalance(), 0);
    }
    fake.Install();  // the fixture's platform again, for its own checks
}

TEST_F(SoundscapeTest, ANeverInitialisedSoundscapeStopsNothing) {
    soundscape = std::make_unique<CSoundscape>();
    soundscape.reset();
    EXPECT_THAT(fake.Calls(), ElementsAre("CoInitialize(null)", "CoUninitialize()"));
}

TEST_F(SoundscapeTest, AStopAllThatFailsAtShutdownDoesNotEscapeTheDestructor) {
    Start();
    fake.Fail("Performance1.Stop(*", tonalink::DSERR_BUFFERLOST);
    fake.ClearCalls();
    EXPECT_NO_THROW(soundscape.reset());
    EXPECT_THAT(fake.CallsMatching("*.Stop(*"),
                ElementsAre("Performance1.Stop(null, null, 0, 0)", "Performance2.Stop(null, null, 0, 0)"));
}

}  // namespace
