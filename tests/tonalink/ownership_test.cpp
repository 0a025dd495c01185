// Who holds which reference, and what the library calls to give each back.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tonalink/library_world.h"

namespace {

using namespace tonalink;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tonalink_test::LibraryWorld;

TEST(Ownership, ReleasingAnEmptySegmentCallsNothing) {
    LibraryWorld w;
    w.fake.ClearCalls();
    // S_FALSE says there was nothing to give back; a release that did something returns S_OK, as
    // the next test expects.
    EXPECT_EQ(w.Segment().ReleaseSegment(), S_FALSE);
    EXPECT_THAT(w.fake.Calls(), IsEmpty());
}

TEST(Ownership, ReleasingALoadedSegmentUnloadsThenReleases) {
    LibraryWorld w;
    w.LoadSegment();
    w.fake.ClearCalls();
    EXPECT_EQ(w.Segment().ReleaseSegment(), S_OK);
    // Unload is a call on the segment itself, so it has to come before the Release that may
    // destroy it.
    EXPECT_THAT(w.fake.Calls(), ElementsAre("Segment1.Unload(Performance1)", "Segment1.Release()"));
    EXPECT_EQ(w.Segment().m_pSegment, nullptr);
    EXPECT_TRUE(w.Segment().m_downloadedTo.empty());
}

TEST(Ownership, LoadingIntoASegmentOnTwoPerformancesUnloadsFromBothFirst) {
    LibraryWorld w;
    w.LoadSegment();
    // Declared after w, so it is destroyed first and its performance is already given back when
    // the world checks for leaks.
    CAPathPerformance second;
    second.Initialize(w.Music(), nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, 0, nullptr);
    w.Segment().Download(second);
    w.fake.ClearCalls();

    w.Loader().LoadSegmentFromResource(MakeIntResource(123), "SOUNDS", w.Segment(), 0);
    // The old segment is unloaded in the order of its downloads and released before the new
    // resource is even looked up. The 12 bytes are the length of SomeBytes: two four-letter tags
    // around a four-byte size.
    EXPECT_THAT(w.fake.Calls(),
                ElementsAre("Segment1.Unload(Performance1)", "Segment1.Unload(Performance2)", "Segment1.Release()",
                            "FindResourceA(null, #123, SOUNDS)", "LoadResource(null, SOUNDS#123)",
                            "SizeofResource(null, SOUNDS#123)",
                            "Loader1.GetObject(CLSID_DirectMusicSegment, valid 0x402, size 848, memory SOUNDS#123 "
                            "12 bytes, IID_IDirectMusicSegment8, &out)"));
    EXPECT_EQ(w.Segment().m_pSegment != nullptr, true);
    // Loading does not download: the new segment is on no performance until Download is called
    // again.
    EXPECT_TRUE(w.Segment().m_downloadedTo.empty());
    // The resource's bytes are used where they are, not copied.
    EXPECT_EQ(w.fake.References("Segment2"), 1);
    w.Segment().ReleaseAll();
}

// LoadSegment has already downloaded once, so the second Download makes two entries for the same
// performance. The list keeps duplicates because each Download needs an Unload of its own.
TEST(Ownership, ADoubleDownloadIsUnloadedTwice) {
    LibraryWorld w;
    w.LoadSegment();
    w.Segment().Download(w.Performance());
    EXPECT_EQ(w.Segment().m_downloadedTo.size(), 2u);
    w.fake.ClearCalls();
    w.Segment().ReleaseSegment();
    EXPECT_THAT(w.fake.Calls(),
                ElementsAre("Segment1.Unload(Performance1)", "Segment1.Unload(Performance1)", "Segment1.Release()"));
}

TEST(Ownership, UnloadRemovesOneEntryOfTheDownloadList) {
    LibraryWorld w;
    w.LoadSegment();
    w.Segment().Download(w.Performance());
    w.Segment().Unload(w.Performance());
    // Two downloads less one Unload leave one entry, which still has to be unloaded when the
    // segment is released.
    EXPECT_EQ(w.Segment().m_downloadedTo.size(), 1u);
}

// Each play yields a state object, of which the performance keeps the latest. Giving back State1
// only drops a reference; the segment's first play goes on sounding, which is why no Stop call may
// appear.
TEST(Ownership, ReplayingKeepsOnlyTheNewerStateAndDoesNotStopTheFirst) {
    LibraryWorld w;
    w.PlaySegment();
    w.fake.ClearCalls();
    w.Performance().PlaySegment(w.Segment(), DMUS_SEGF_SECONDARY, 0);
    EXPECT_THAT(w.fake.Calls(),
                ElementsAre("State1.Release()",  // the library's reference to the first play goes
                            "Performance1.PlaySegmentEx(Segment1, null, null, 128, 0, &out, null, Path1)",
                            "State2.QueryInterface(IID_IDirectMusicSegmentState8, &out)", "State2.Release()"));
    EXPECT_THAT(w.fake.CallsMatching("*Stop*"), IsEmpty());
    EXPECT_EQ(w.fake.References("State1"), 0);
    // The play hands out State2 with one reference, QueryInterface adds a second and the Release
    // drops the first, so one is left for the library.
    EXPECT_EQ(w.fake.References("State2"), 1);
}

TEST(Ownership, PlayingWithoutAPathUsesTheDefaultPath) {
    LibraryWorld w;
    w.LoadSegment();
    w.fake.ClearCalls();
    // The cast picks the overload that takes a plain segment and an explicit path. Passed as a
    // C3DSegment, the segment would be played on its own Path1, as in the replay test above.
    w.Performance().PlaySegment(static_cast<CSegment&>(w.Segment()), nullptr, 0, 0);
    EXPECT_THAT(w.fake.CallsMatching("*PlaySegmentEx*"),
                ElementsAre("Performance1.PlaySegmentEx(Segment1, null, null, 0, 0, &out, null, null)"));
}

TEST(Ownership, ReleasingAPerformanceTwiceClosesItOnce) {
    LibraryWorld w;
    w.CreatePerformance();
    w.fake.ClearCalls();
    EXPECT_EQ(w.Performance().ReleasePerformance(), S_OK);
    EXPECT_EQ(w.Performance().ReleasePerformance(), S_FALSE);
    // The log covers both calls, so the second one reached the platform with nothing.
    EXPECT_THAT(w.fake.Calls(), ElementsAre("Performance1.CloseDown()", "Performance1.Release()"));
}

TEST(Ownership, APerformanceIsClosedOnceThoughTwoDestructorsRun) {
    LibraryWorld w;
    w.CreateMusic();
    {
        // The inner scope makes the destructors of the derived class and its base run before the
        // log is read. Clearing the log after Initialize leaves only what destruction calls.
        CAPathPerformance performance;
        performance.Initialize(w.Music(), nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, 64, 0, nullptr);
        w.fake.ClearCalls();
    }
    EXPECT_THAT(w.fake.Calls(), ElementsAre("Performance1.CloseDown()", "Performance1.Release()"));
}

TEST(Ownership, ASecondPathForASegmentIsRefusedAndTheFirstKept) {
    LibraryWorld w;
    w.CreatePath();
    IDirectMusicAudioPath8* held = w.Segment().m_audioPath.m_pPath;
    w.fake.ClearCalls();
    // The segment's Initialize passes the request on to its performance, so the exception names
    // CreateAudioPath. The refusal comes before any platform call, so the first path is neither
    // replaced nor released.
    EXPECT_DM_THROW(w.Segment().Initialize(w.Performance(), DMUS_APATH_DYNAMIC_3D, 64),
                    "CAPathPerformance::CreateAudioPath()", DM_FAILED, 155);
    EXPECT_EQ(w.Segment().m_audioPath.m_pPath, held);
    EXPECT_THAT(w.fake.Calls(), IsEmpty());
}

TEST(Ownership, ASecondBufferIsRefusedAndTheFirstKept) {
    LibraryWorld w;
    w.CreatePath();
    IDirectSound3DBuffer* held = w.Segment().m_buffer.m_p3DBuffer;
    w.fake.ClearCalls();
    EXPECT_DM_THROW(w.Segment().m_audioPath.Get3DBuffer(w.Segment().m_buffer), "CAudioPath::Get3DBuffer()", DM_FAILED,
                    167);
    EXPECT_EQ(w.Segment().m_buffer.m_p3DBuffer, held);
    // Still one reference: the refused request did not take a second one that nobody would give
    // back.
    EXPECT_EQ(w.fake.References("Buffer1"), 1);
    EXPECT_THAT(w.fake.Calls(), IsEmpty());
}

TEST(Ownership, TheResourceIsLookedUpBeforeTheLoaderIsChecked) {
    LibraryWorld w;  // no loader created
    // The loader is missing in both calls, so the codes show the order of the checks. Resource 999
    // is not registered and fails the lookup with E_FAIL; 123 is found, and only then does the
    // missing loader give DM_FAILED.
    EXPECT_DM_THROW(w.Loader().LoadSegmentFromResource(MakeIntResource(999), "SOUNDS", w.Segment(), 0),
                    "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 296);
    EXPECT_DM_THROW(w.Loader().LoadSegmentFromResource(MakeIntResource(123), "SOUNDS", w.Segment(), 0),
                    "CDLSLoader::LoadSegmentFromResource()", DM_FAILED, 325);
}

TEST(Ownership, ASegmentLoadedBeforeItsMidiParamFailedIsReleasedNormally) {
    LibraryWorld w;
    w.CreateLoader();
    // Only a load whose last argument is 1 sets this parameter here. The exception carries E_FAIL,
    // not the code the fake was told to return.
    w.fake.Fail("*SetParam(GUID_StandardMIDIFile*", DMUS_E_UNSUPPORTED_STREAM);
    EXPECT_DM_THROW(w.Loader().LoadSegmentFromResource(MakeIntResource(123), "SOUNDS", w.Segment(), 1),
                    "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 323);
    // The segment was stored before the parameter was set, so the caller's object owns it despite
    // the exception.
    EXPECT_NE(w.Segment().m_pSegment, nullptr);
    EXPECT_EQ(w.fake.References("Segment1"), 1);
    // LibraryWorld's leak check sees it released by the segment's destruction.
}

TEST(Ownership, ABorrowedPathIsNeverReleased) {
    LibraryWorld w;
    w.CreatePath();
    C3DSegment borrower;
    borrower.Initialize(w.Segment().m_audioPath);
    EXPECT_EQ(borrower.m_bExternalPath, 1);
    EXPECT_EQ(borrower.m_listener.m_pListener, nullptr);  // no listener for a borrowed path
    // The borrower asks the path for the buffer itself, so the owner and the borrower hold one
    // reference each. Its ReleaseAll gives back that one and leaves the path's count at 1.
    EXPECT_EQ(w.fake.References("Buffer1"), 2);
    w.fake.ClearCalls();
    borrower.ReleaseAll();
    EXPECT_THAT(w.fake.Calls(), ElementsAre("Buffer1.Release()"));
    EXPECT_EQ(w.fake.References("Path1"), 1);
}

TEST(Ownership, DestroyingAnUninitialisedSegmentCallsNothing) {
    LibraryWorld w;
    w.fake.ClearCalls();
    { C3DSegment untouched; }
    EXPECT_THAT(w.fake.Calls(), IsEmpty());
}

TEST(Ownership, AssignmentTakesACloneAndGivesBackWhatItHeld) {
    LibraryWorld w;
    w.LoadSegment();
    C3DSegment copy;
    // The world holds Segment1, so this clone is Segment2 and the next one Segment3.
    copy = w.Segment();
    copy = w.Segment();  // the first clone is released, not lost
    EXPECT_EQ(w.fake.References("Segment2"), 0);
    EXPECT_EQ(w.fake.References("Segment3"), 1);
    CSegment empty;
    // An empty source has nothing to clone and is refused. The text tells which assignment
    // operator threw, since the target's type selects it.
    EXPECT_DM_THROW(copy = empty, "(C3DSegment)CSegment::operator=(CSegment)", DM_FAILED, 240);
    CSegment plain;
    EXPECT_DM_THROW(plain = empty, "(CSegment)CSegment::operator=(CSegment)", DM_FAILED, 368);
}

TEST(Ownership, WithoutAPlatformTheMusicEngineIsReportedMissing) {
    // A LibraryWorld would install its fake, so this test does without one. Creating the engine
    // then reports an unregistered class, and the resource lookup fails as if 123 did not exist.
    SetPlatform(nullptr);
    CDirectMusic music;
    EXPECT_DM_THROW(music.Initialize(nullptr, nullptr), "CDirectMusic::Initialize()", REGDB_E_CLASSNOTREG, 139);
    CDLSLoader loader;
    CSegment segment;
    EXPECT_DM_THROW(loader.LoadSegmentFromResource(MakeIntResource(123), "SOUNDS", segment, 0),
                    "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 296);
}

TEST(Ownership, ComIsBracketedByTheMusicEngine) {
    tonalink_fake::FakePlatform fake;
    fake.Install();
    {
        CDirectMusic music;
        music.Initialize(nullptr, nullptr);
        EXPECT_EQ(fake.ComBalance(), 1);
        fake.ClearCalls();
    }
    // COM must stay initialised until the last interface is released, so CoUninitialize comes
    // after the Release.
    EXPECT_THAT(fake.Calls(), ElementsAre("Music1.Release()", "CoUninitialize()"));
    EXPECT_EQ(fake.ComBalance(), 0);
    EXPECT_THAT(fake.Leaks(), IsEmpty());
}

}  // namespace

namespace {

using namespace tonalink;
using tonalink_test::LibraryWorld;

// Each case lets one creating call succeed while handing back no object, then runs the steps that
// reach it. The library must check the pointer as well as the result code, or its next call would
// go through null.
TEST(NoObjectGiven, ASuccessWithoutAnObjectIsRefusedNotCalledThrough) {
    struct Case {
        const char* pattern;
        std::function<void(LibraryWorld&)> action;
        const char* text;
        HRESULT code;
        int line;
    };
    const Case cases[] = {
        {"CoCreateInstance(CLSID_DirectMusic,*", [](LibraryWorld& w) { w.CreateMusic(); }, "CDirectMusic::Initialize()",
         DM_FAILED, 139},
        {"CoCreateInstance(CLSID_DirectMusicPerformance,*", [](LibraryWorld& w) { w.CreatePerformance(); },
         "CPerformance::Initialize()", DM_FAILED, 139},
        {"Loader1.GetObject*",
         [](LibraryWorld& w) {
             w.CreatePerformance();
             w.Loader().LoadSegmentFromResource(MakeIntResource(123), "SOUNDS", w.Segment(), 1);
         },
         "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 318},
        {"Loader1.LoadObjectFromFile*",
         [](LibraryWorld& w) {
             w.CreateLoader();
             w.Loader().LoadSegment("tune.mid", w.Segment(), 1);
         },
         "CDLSLoader::LoadSegment()", DM_FAILED, 268},
        {"Segment1.Clone*",
         [](LibraryWorld& w) {
             // Loading has to succeed first, so that the clone is the only call that comes back
             // without an object.
             w.LoadSegment();
             C3DSegment copy;
             copy = w.Segment();
         },
         "C3DSegment::operator=()", DM_FAILED, 224},
    };
    for (const Case& c : cases) {
        // A fresh world for each case restarts the fake's numbering, which the patterns rely on
        // (Loader1, Segment1), and its destructor checks that the refused call leaked nothing.
        LibraryWorld w;
        w.fake.ReturnNoObject(c.pattern);
        EXPECT_DM_THROW(c.action(w), c.text, c.code, c.line);
    }
}

TEST(NoObjectGiven, ADirectPlayOnAnEmptyPerformanceIsRefused) {
    LibraryWorld w;
    CPerformance empty;
    CSegment segment;
    // A performance that was never initialised holds no object to play through, so the call has to
    // throw instead of reaching the platform.
    EXPECT_DM_THROW(empty.PlaySegment(segment, nullptr, 0, 0), "CPerformance::PlaySegment()", DM_FAILED, 158);
}

}  // namespace
