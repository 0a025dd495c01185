// The operations the program does not call: each refuses an empty object with DM_FAILED at its
// guard line and reports the platform's failure at its call line, with its own text.
#include <functional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tonalink/library_world.h"

namespace {

using namespace tonalink;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tonalink_test::LibraryWorld;

// Checks each operation in a table three ways: on empty wrappers, on filled ones whose platform
// call is made to fail, and on filled ones where it succeeds. The same action runs in all three
// tests, so it does no staging itself; the tests decide whether the world is left bare or brought
// to a playing segment. Single tests after the table cover what one row cannot express: several
// guards in one method, the order of platform calls, and who gives back a message or a downloaded
// instrument. The fake's record of calls is the evidence in many of them.
constexpr HRESULT kPlatformCode = DMUS_E_NOT_LOADED;

// One row feeds all three tests of UnusedOperationTest, so each field has to hold for the empty,
// the failing and the successful run.
struct Operation {
    // Has to be unique, as it names the gtest case. Methods that the buffer and the listener share
    // therefore get a prefix, as in BufferGetVelocity and ListenerGetVelocity.
    // SucceedsOnAFilledObject also looks for the name GetSegment.
    const char* name;
    const char* text;
    // Line expected with DM_FAILED when the wrappers are empty.
    int guardLine;
    // Line expected with kPlatformCode when the call matching failPattern fails.
    int callLine;
    // Used in three ways: no such call may be recorded on an empty object, it is the call made to
    // fail, and it has to be recorded on success.
    const char* failPattern;  // the platform call the operation makes
    // Has to work on a bare world and on a playing one, and must give back references it obtains
    // unless the test does so.
    std::function<void(LibraryWorld&)> action;
};
// CTest names each case by what gtest prints of it: the operation, not its bytes.
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

CAPathPerformance& P(LibraryWorld& w) { return w.Performance(); }
C3DSegment& S(LibraryWorld& w) { return w.Segment(); }
// The buffer and the listener are members of the segment and stay empty until it has a path, so B
// and L can be used on a bare world to reach the guards.
C3DBuffer& B(LibraryWorld& w) { return w.Segment().m_buffer; }
C3DListener& L(LibraryWorld& w) { return w.Segment().m_listener; }

// Scratch outputs; only where they point matters.
DWORD g_dword;
// Kept apart from g_volume, because LONG and long need not be the same type outside Windows.
LONG g_long;
long g_volume;
float g_float;
short g_short;
WORD g_word;
BYTE g_byte;
MUSIC_TIME g_music;
REFERENCE_TIME g_reference;
// Passed for both vectors of GetOrientation, which is harmless here because the values are not
// looked at.
D3DVECTOR g_vector;
DS3DBUFFER g_buffer;
DS3DLISTENER g_listener;
DMUS_TIMESIGNATURE g_signature;
// Unlike the plain values, this output is used afterwards: GetSegment hands out a reference that
// SucceedsOnAFilledObject has to release.
IDirectMusicSegment* g_segment;
// Holds the reference from GetObjectInPath only until the action itself releases it.
void* g_object;

// In the four loader rows the refusal of an empty loader is reported from a line after the
// platform call, for example 412 against 410 for SetSearchDirectory; in the other rows the guard
// comes first. Patterns starting with State show that the question goes to the playing segment's
// state and not to the segment, so those rows need a segment that has been played.
// SetDefaultAudioPath and RemoveDefaultAudioPath share one pattern because both end in the same
// platform call.
const Operation kOperations[] = {
    {"GetMasterVolume", "CPerformance::GetMasterVolume()", 330, 333, "Performance1.GetGlobalParam*",
     [](LibraryWorld& w) { P(w).GetMasterVolume(&g_volume); }},
    {"SetMasterTempo", "CPerformance::SetMasterTempo()", 346, 349, "Performance1.SetGlobalParam(GUID_PerfMasterTempo*",
     [](LibraryWorld& w) { P(w).SetMasterTempo(1.5f); }},
    {"GetMasterTempo", "CPerformance::GetMasterTempo()", 362, 365, "Performance1.GetGlobalParam*",
     [](LibraryWorld& w) { P(w).GetMasterTempo(&g_float); }},
    {"IsPlaying", "CPerformance::IsPlaying()", 378, 381, "Performance1.IsPlaying*",
     [](LibraryWorld& w) { P(w).IsPlaying(S(w)); }},
    {"AdjustTime", "CPerformance::AdjutTime()", 393, 394, "*.AdjustTime*",
     [](LibraryWorld& w) { P(w).AdjustTime(10); }},
    {"GetLatencyTime", "CPerformance::GetLatencyTime()", 406, 407, "*.GetLatencyTime*",
     [](LibraryWorld& w) { P(w).GetLatencyTime(&g_reference); }},
    {"SetPrepareTime", "CPerformance::SetPrepareTime()", 420, 421, "*.SetPrepareTime*",
     [](LibraryWorld& w) { P(w).SetPrepareTime(500); }},
    {"GetPrepareTime", "CPerformance::GetPrepareTime()", 435, 436, "*.GetPrepareTime*",
     [](LibraryWorld& w) { P(w).GetPrepareTime(&g_dword); }},
    {"GetQueueTime", "CPerformance::GetQueueTime()", 448, 449, "*.GetQueueTime*",
     [](LibraryWorld& w) { P(w).GetQueueTime(&g_reference); }},
    {"GetResolvedTime", "CPerformance::GetResolvedTime()", 461, 462, "*.GetResolvedTime*",
     [](LibraryWorld& w) { P(w).GetResolvedTime(0, &g_reference, 0); }},
    {"GetTime", "CPerformance::GetTime()", 474, 475, "*.GetTime*",
     [](LibraryWorld& w) { P(w).GetTime(nullptr, &g_music); }},
    {"MusicToReferenceTime", "CPerformance::MusicToReferenceTime()", 487, 488, "*.MusicToReferenceTime*",
     [](LibraryWorld& w) { P(w).MusicToReferenceTime(0, &g_reference); }},
    {"ReferenceToMusicTime", "CPerformance::ReferenceToMusicTime()", 500, 501, "*.ReferenceToMusicTime*",
     [](LibraryWorld& w) { P(w).ReferenceToMusicTime(0, &g_music); }},
    {"RhythmToTime", "CPerformance::RhythmToTime()", 513, 514, "*.RhythmToTime*",
     [](LibraryWorld& w) { P(w).RhythmToTime(1, 1, 1, 0, &g_signature, &g_music); }},
    {"TimeToRhythm", "CPerformance::TimeToRhythm()", 526, 528, "*.TimeToRhythm*",
     [](LibraryWorld& w) { P(w).TimeToRhythm(0, &g_signature, &g_word, &g_byte, &g_byte, &g_short); }},
    {"Invalidate", "CPerformance::Invalidate()", 540, 541, "*.Invalidate*",
     [](LibraryWorld& w) { P(w).Invalidate(0, 0); }},
    {"GetBumperLength", "CPerformance::GetBumperLength()", 554, 555, "*.GetBumperLength*",
     [](LibraryWorld& w) { P(w).GetBumperLength(&g_dword); }},
    {"SetBumperLength", "CPerformance::SetBumperLength()", 568, 569, "*.SetBumperLength*",
     [](LibraryWorld& w) { P(w).SetBumperLength(50); }},
    {"PChannelInfo", "CPerformance::PChannelInfo()", 261, 264, "*.PChannelInfo*",
     [](LibraryWorld& w) { P(w).PChannelInfo(0, nullptr, &g_dword, &g_dword); }},

    {"SetSearchDirectory", "CDLSLoader::SetSearchDirectory()", 412, 410, "Loader1.SetSearchDirectory*",
     [](LibraryWorld& w) { w.Loader().SetSearchDirectory("/tmp", 0); }},
    {"LoadSegment", "CDLSLoader::LoadSegment()", 275, 268, "Loader1.LoadObjectFromFile*",
     [](LibraryWorld& w) { w.Loader().LoadSegment("tune.mid", S(w), 1); }},
    {"LoadDLS", "CDLSLoader::LoadDLS()", 190, 189, "Loader1.GetObject(CLSID_DirectMusicCollection*",
     [](LibraryWorld& w) {
         // A fresh, empty holder for each run, so there is no earlier collection to unload from
         // the loader first.
         CCollection collection;
         // A null file name asks for the default collection by its GUID, so no file is needed. The
         // pattern names the collection class because loading a segment goes through
         // Loader1.GetObject too.
         w.Loader().LoadDLS(nullptr, collection);
     }},
    {"LoadDLSFromResource", "CDLSLoader::LoadDLSFromResource()", 234, 233,
     "Loader1.GetObject(CLSID_DirectMusicCollection*",
     [](LibraryWorld& w) {
         CCollection collection;
         w.Loader().LoadDLSFromResource(MakeIntResource(123), "SOUNDS", collection);
     }},

    {"Unload", "CSegment::Unload()", 178, 181, "Segment1.Unload*", [](LibraryWorld& w) { S(w).Unload(P(w)); }},
    {"ConnectToDLS", "CSegment::ConnectToDLS()", 200, 204, "Segment1.SetParam(GUID_ConnectToDLSCollection*",
     [](LibraryWorld& w) {
         // Stays empty in all three tests, and the successful run still expects the SetParam call,
         // so the guard at 200 is set off by the empty segment and not by the collection.
         CCollection collection;
         S(w).ConnectToDLS(collection);
     }},
    {"GetRepeats", "CSegment::GetRepeats()", 224, 225, "State*.GetRepeats*",
     [](LibraryWorld& w) { S(w).GetRepeats(&g_dword); }},
    {"GetSeek", "CSegment::GetSeek()", 235, 236, "State*.GetSeek*", [](LibraryWorld& w) { S(w).GetSeek(&g_music); }},
    {"GetSegment", "CSegment::GetSegment()", 245, 246, "State*.GetSegment*",
     [](LibraryWorld& w) { S(w).GetSegment(&g_segment); }},
    {"SetStartPoint", "CSegment::SetStartPoint()", 255, 256, "Segment1.SetStartPoint*",
     [](LibraryWorld& w) { S(w).SetStartPoint(0); }},
    {"GetStartPoint", "CSegment::GetStartPoint()", 265, 266, "State*.GetStartPoint*",
     [](LibraryWorld& w) { S(w).GetStartPoint(&g_music); }},
    {"GetStartTime", "CSegment::GetStartTime()", 275, 276, "State*.GetStartTime*",
     [](LibraryWorld& w) { S(w).GetStartTime(&g_music); }},
    {"SetDefaultResolution", "CSegment::SetDefaultResolution()", 285, 286, "Segment1.SetDefaultResolution*",
     [](LibraryWorld& w) { S(w).SetDefaultResolution(0); }},
    {"GetDefaultResolution", "CSegment::GetDefaultResolution()", 295, 296, "Segment1.GetDefaultResolution*",
     [](LibraryWorld& w) { S(w).GetDefaultResolution(&g_dword); }},
    {"SetLength", "CSegment::SetLength()", 305, 306, "Segment1.SetLength*", [](LibraryWorld& w) { S(w).SetLength(1); }},
    {"GetLength", "CSegment::GetLength()", 315, 316, "Segment1.GetLength*",
     [](LibraryWorld& w) { S(w).GetLength(&g_music); }},
    {"GetLoopPoints", "CSegment::GetLoopPoints()", 325, 326, "Segment1.GetLoopPoints*",
     [](LibraryWorld& w) { S(w).GetLoopPoints(&g_music, &g_music); }},
    {"SetLoopPoints", "CSegment::SetLoopPoints()", 335, 336, "Segment1.SetLoopPoints*",
     [](LibraryWorld& w) { S(w).SetLoopPoints(0, 1); }},
    {"SetPChannelsUsed", "CSegment::SetPChannelUsed()", 355, 356, "Segment1.SetPChannelsUsed*",
     [](LibraryWorld& w) { S(w).SetPChannelsUsed(1, &g_dword); }},
    {"AssignSegment", "C3DSegment::operator=()", 219, 224, "Segment1.Clone*",
     [](LibraryWorld& w) {
         // The target is empty each time, so the source alone decides the outcome: an empty one is
         // refused at 219, a filled one is cloned.
         C3DSegment copy;
         copy = S(w);
     }},

    {"GetDefaultAudioPath", "CAPathPerformance::GetDefaultAudioPath()", 205, 208, "*.GetDefaultAudioPath*",
     [](LibraryWorld& w) {
         // A local holder, so that the path obtained does not outlive the action.
         CAudioPath path;
         P(w).GetDefaultAudioPath(path);
     }},
    {"SetDefaultAudioPath", "CAPathPerformance::SetDefaultAudioPath()", 221, 224, "*.SetDefaultAudioPath*",
     [](LibraryWorld& w) { P(w).SetDefaultAudioPath(S(w).m_audioPath); }},
    {"RemoveDefaultAudioPath", "CAPathPerformance::RemoveDefaultAudioPath()", 237, 240, "*.SetDefaultAudioPath*",
     [](LibraryWorld& w) { P(w).RemoveDefaultAudioPath(); }},
    {"Activate", "CAudioPath::Activate()", 135, 138, "Path1.Activate*",
     [](LibraryWorld& w) { S(w).m_audioPath.Activate(1); }},
    {"GetObjectInPath", "CAudioPath::GetObjectInPath()", 203, 207, "Path1.GetObjectInPath*",
     [](LibraryWorld& w) {
         S(w).m_audioPath.GetObjectInPath(0, DMUS_PATH_AUDIOPATH_GRAPH, 0, GUID_NULL, 0, IID_IDirectMusicGraph,
                                          &g_object);
         // Reached only when the call above did not throw, so a pointer left over from an earlier
         // run is never released here.
         static_cast<IUnknown*>(g_object)->Release();
     }},

    {"GetMode", "C3DBuffer::GetMode()", 131, 132, "Buffer1.GetMode*", [](LibraryWorld& w) { B(w).GetMode(&g_dword); }},
    {"SetMode", "C3DBuffer::SetMode()", 141, 142, "Buffer1.SetMode*", [](LibraryWorld& w) { B(w).SetMode(0, 0); }},
    {"GetAllParameters", "C3DBuffer::GetAllParameters()", 151, 152, "Buffer1.GetAllParameters*",
     [](LibraryWorld& w) { B(w).GetAllParameters(&g_buffer); }},
    {"SetAllParameters", "C3DBuffer::SetAllParameters()", 161, 162, "Buffer1.SetAllParameters*",
     [](LibraryWorld& w) { B(w).SetAllParameters(&g_buffer, 0); }},
    {"GetMaxDistance", "C3DBuffer::GetMaxDistance()", 171, 172, "Buffer1.GetMaxDistance*",
     [](LibraryWorld& w) { B(w).GetMaxDistance(&g_float); }},
    {"GetMinDistance", "C3DBuffer::GetMinDistance()", 181, 182, "Buffer1.GetMinDistance*",
     [](LibraryWorld& w) { B(w).GetMinDistance(&g_float); }},
    {"SetMaxDistance", "C3DBuffer::SetMaxDistance()", 191, 192, "Buffer1.SetMaxDistance*",
     [](LibraryWorld& w) { B(w).SetMaxDistance(100, 0); }},
    {"BufferGetPosition", "C3DBuffer::GetPosition()", 211, 212, "Buffer1.GetPosition*",
     [](LibraryWorld& w) { B(w).GetPosition(&g_vector); }},
    {"GetConeAngles", "C3DBuffer::GetConeAngles()", 231, 232, "Buffer1.GetConeAngles*",
     [](LibraryWorld& w) { B(w).GetConeAngles(&g_dword, &g_dword); }},
    {"GetConeOrientation", "C3DBuffer::GetConeOrientation()", 241, 242, "Buffer1.GetConeOrientation*",
     [](LibraryWorld& w) { B(w).GetConeOrientation(&g_vector); }},
    {"GetConeOutsideVolume", "C3DBuffer::GetConeOutsideVolume()", 251, 252, "Buffer1.GetConeOutsideVolume*",
     [](LibraryWorld& w) { B(w).GetConeOutsideVolume(&g_long); }},
    {"SetConeAngles", "C3DBuffer::SetConeAngles()", 261, 262, "Buffer1.SetConeAngles*",
     [](LibraryWorld& w) { B(w).SetConeAngles(90, 180, 0); }},
    {"SetConeOrientation", "C3DBuffer::SetConeOrientation()", 271, 272, "Buffer1.SetConeOrientation*",
     [](LibraryWorld& w) { B(w).SetConeOrientation(0, 0, 1, 0); }},
    {"SetConeOutsideVolume", "C3DBuffer::SetConeOutsideVolume()", 281, 282, "Buffer1.SetConeOutsideVolume*",
     [](LibraryWorld& w) { B(w).SetConeOutsideVolume(-100, 0); }},
    {"BufferGetVelocity", "C3DBuffer::GetVelocity()", 291, 292, "Buffer1.GetVelocity*",
     [](LibraryWorld& w) { B(w).GetVelocity(&g_vector); }},
    {"BufferSetVelocity", "C3DBuffer::SetVelocity()", 301, 302, "Buffer1.SetVelocity*",
     [](LibraryWorld& w) { B(w).SetVelocity(1, 0, 0, 0); }},

    {"CommitDeferredSettings", "C3DListener::CommitDeferredSettings()", 131, 132, "Listener1.CommitDeferredSettings*",
     [](LibraryWorld& w) { L(w).CommitDeferredSettings(); }},
    {"GetAllListenerParameters", "C3DListener::GetAllListenerParameters()", 141, 142, "Listener1.GetAllParameters*",
     [](LibraryWorld& w) { L(w).GetAllListenerParameters(&g_listener); }},
    {"SetAllListenerParameters", "C3DListener::SetAllListenerParameters()", 151, 152, "Listener1.SetAllParameters*",
     [](LibraryWorld& w) { L(w).SetAllListenerParameters(&g_listener, 0); }},
    {"GetDistanceFactor", "C3DListener::GetDistanceFactor()", 161, 162, "Listener1.GetDistanceFactor*",
     [](LibraryWorld& w) { L(w).GetDistanceFactor(&g_float); }},
    {"GetDopplerFactor", "C3DListener::GetDopplerFactor()", 171, 172, "Listener1.GetDopplerFactor*",
     [](LibraryWorld& w) { L(w).GetDopplerFactor(&g_float); }},
    {"GetRolloffFactor", "C3DListener::GetRolloffFactor()", 181, 182, "Listener1.GetRolloffFactor*",
     [](LibraryWorld& w) { L(w).GetRolloffFactor(&g_float); }},
    {"SetDistanceFactor", "C3DListener::SetDistanceFactor()", 191, 192, "Listener1.SetDistanceFactor*",
     [](LibraryWorld& w) { L(w).SetDistanceFactor(1, 0); }},
    {"SetDopplerFactor", "C3DListener:SetDopplerFactor()", 201, 202, "Listener1.SetDopplerFactor*",
     [](LibraryWorld& w) { L(w).SetDopplerFactor(1, 0); }},
    {"SetRolloffFactor", "C3DListener::SetRolloffFactor()", 211, 212, "Listener1.SetRolloffFactor*",
     [](LibraryWorld& w) { L(w).SetRolloffFactor(1, 0); }},
    {"GetOrientation", "C3DListener::GetOrientation()", 221, 222, "Listener1.GetOrientation*",
     [](LibraryWorld& w) { L(w).GetOrientation(&g_vector, &g_vector); }},
    {"GetListenerPosition", "C3DListener::GetListenerPosition()", 231, 232, "Listener1.GetPosition*",
     [](LibraryWorld& w) { L(w).GetListenerPosition(&g_vector); }},
    {"ListenerGetVelocity", "C3DListener::GetVelocity()", 241, 242, "Listener1.GetVelocity*",
     [](LibraryWorld& w) { L(w).GetVelocity(&g_vector); }},
    {"ListenerSetVelocity", "C3DListener::SetVelocity()", 272, 273, "Listener1.SetVelocity*",
     [](LibraryWorld& w) { L(w).SetVelocity(1, 0, 0, 0); }},
};

class UnusedOperationTest : public ::testing::TestWithParam<Operation> {};

// Nothing is staged, so the wrappers the action touches are empty.
TEST_P(UnusedOperationTest, RefusesAnEmptyObject) {
    const Operation& op = GetParam();
    LibraryWorld w;
    // Drops whatever was recorded while the world was set up, so that the check below sees only
    // the action's calls.
    w.fake.ClearCalls();
    EXPECT_DM_THROW(op.action(w), op.text, DM_FAILED, op.guardLine);
    // The exception alone would not show that the guard comes in time; the empty record proves
    // that the platform was not called before the refusal.
    EXPECT_THAT(w.fake.CallsMatching(op.failPattern), IsEmpty());
}

TEST_P(UnusedOperationTest, ReportsThePlatformsFailure) {
    const Operation& op = GetParam();
    LibraryWorld w;
    // Playing fills the loader, performance, segment, path, buffer, listener and state together,
    // so one stage serves all rows.
    w.PlaySegment();
    // Has to follow PlaySegment. Creating the path already calls Path1.GetObjectInPath, for
    // instance, so arming that pattern earlier would make the staging throw.
    w.fake.Fail(op.failPattern, kPlatformCode);
    EXPECT_DM_THROW(op.action(w), op.text, kPlatformCode, op.callLine);
}

// The counterpart to the two failure tests: it shows that the guard lets a filled object through
// and that the row's pattern really matches a recorded call.
TEST_P(UnusedOperationTest, SucceedsOnAFilledObject) {
    const Operation& op = GetParam();
    LibraryWorld w;
    w.PlaySegment();
    EXPECT_NO_THROW(op.action(w));
    EXPECT_THAT(w.fake.CallsMatching(op.failPattern), ::testing::Not(IsEmpty()));
    // Done here and not in the action, which also runs in the tests where the call throws. The
    // std::string makes this compare the text and not two pointers.
    if (std::string(op.name) == "GetSegment") g_segment->Release();  // the caller's reference
}

// Each row yields three tests, such as Library/UnusedOperationTest.RefusesAnEmptyObject/GetTime.
INSTANTIATE_TEST_SUITE_P(Library, UnusedOperationTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

// Covers the PlaySegment overload that takes a CSegment; its guard has a text and line of its own,
// while the platform's failure comes from the base method that also serves the C3DSegment
// overload.
TEST(UnusedOperations, APlainSegmentIsCheckedThenPlayedByThePerformance) {
    LibraryWorld w;
    CSegment plain;
    EXPECT_DM_THROW(P(w).PlaySegment(plain, nullptr, 0, 0), "CAPathPerformance::PlaySegment(CSegment)", DM_FAILED, 171);
    w.LoadSegment();
    w.fake.Fail("Performance1.PlaySegmentEx*", kPlatformCode);
    // The cast selects the CSegment overload; without it the argument would match the one for
    // C3DSegment. The path is passed by pointer here, since a plain segment does not bring one
    // along.
    EXPECT_DM_THROW(P(w).PlaySegment(static_cast<CSegment&>(S(w)), &S(w).m_audioPath, 0, 0),
                    "CPerformance::PlaySegment()", kPlatformCode, 158);
}

TEST(UnusedOperations, TimeToRhythmChecksItsOutputsInTwoGuards) {
    LibraryWorld w;
    // A created performance rules out the empty object as the reason, so what is left to refuse is
    // the null output.
    w.CreatePerformance();
    EXPECT_DM_THROW(P(w).TimeToRhythm(0, &g_signature, nullptr, &g_byte, &g_byte, &g_short),
                    "CPerformance::TimeToRhythm()", DM_FAILED, 526);
    // Here only the fifth argument is null. The outputs checked at 526 are valid, so control
    // reaches the second guard at 527.
    EXPECT_DM_THROW(P(w).TimeToRhythm(0, &g_signature, &g_word, &g_byte, nullptr, &g_short),
                    "CPerformance::TimeToRhythm()", DM_FAILED, 527);
}

TEST(UnusedOperations, ResourceCollectionsAreLookedUpFirst) {
    LibraryWorld w;
    w.CreateLoader();
    CCollection collection;
    // Resource 999 does not exist, so the lookup fails at 211 without an armed failure.
    EXPECT_DM_THROW(w.Loader().LoadDLSFromResource(MakeIntResource(999), "DLS", collection),
                    "CDLSLoader::LoadDLSFromResource()", E_FAIL, 211);
    // Resource 123 is found, so the next step fails instead. The expected code is still E_FAIL and
    // not kPlatformCode, since the loader replaces the platform's code.
    w.fake.Fail("LoadResource*", kPlatformCode);
    EXPECT_DM_THROW(w.Loader().LoadDLSFromResource(MakeIntResource(123), "SOUNDS", collection),
                    "CDLSLoader::LoadDLSFromResource()", E_FAIL, 215);
}

TEST(UnusedOperations, CollectionsAreUnloadedFromTheLoaderBeforeTheyAreReplaced) {
    LibraryWorld w;
    w.CreateLoader();
    CCollection collection;
    // Unloading an empty collection reports DM_FAILED as a return value and does not throw.
    EXPECT_EQ(w.Loader().UnloadCollection(collection), DM_FAILED);
    w.Loader().LoadDLS("bank.dls", collection);
    // Leaves only the replacement in the record, so that the list below can be compared in full.
    w.fake.ClearCalls();
    w.Loader().LoadDLS(nullptr, collection);
    // The order matters: the loader is told to let go of Collection1 while the holder still has
    // its reference, then that reference is released, and only then is the new collection
    // requested. Released first, the pointer handed to the loader could already be dead.
    EXPECT_THAT(w.fake.Calls(),
                ElementsAre("Loader1.ReleaseObjectByUnknown(Collection1)", "Collection1.Release()",
                            "Loader1.GetObject(CLSID_DirectMusicCollection, valid 0x3, size 848, object "
                            "GUID_DefaultGMCollection, IID_IDirectMusicCollection, &out)"));
    EXPECT_THAT(w.fake.CallsMatching("*file bank.dls*"), IsEmpty());
}

// The name goes in as a char string and has to come out of the loader's descriptor unchanged. The
// record also shows valid 0x32 for a request by file, against 0x3 for the default collection
// requested by GUID.
TEST(UnusedOperations, FileNamesReachTheLoaderAsWideText) {
    LibraryWorld w;
    w.CreateLoader();
    CCollection collection;
    w.Loader().LoadDLS("/usr/share/sounds/bank.dls", collection);
    EXPECT_THAT(w.fake.CallsMatching("Loader1.GetObject*"),
                ElementsAre("Loader1.GetObject(CLSID_DirectMusicCollection, valid 0x32, size 848, file "
                            "/usr/share/sounds/bank.dls, IID_IDirectMusicCollection, &out)"));
}

TEST(UnusedOperations, MidiMessagesAreStampedSentOrFreed) {
    LibraryWorld w;
    // The path is needed because a message sent through it has its channel converted and is
    // stamped by the path's graph.
    w.CreatePath();
    // Channel 3 is the path's own number. Path1.ConvertPChannel turns it into 1003, and the
    // recorded message carries that value.
    P(w).SendMidiMsg(0x90, 60, 100, 3, S(w).m_audioPath);
    EXPECT_THAT(w.fake.CallsMatching("Performance1.SendPMsg*"),
                ElementsAre("Performance1.SendPMsg(midi 0x90 60 100 pchannel 1003)"));
    EXPECT_EQ(w.fake.CallsMatching("Graph1.StampPMsg*").size(), 1u);

    // A stamp that fails gives the message back and returns the code.
    w.fake.Fail("Graph1.StampPMsg*", kPlatformCode, 1);
    EXPECT_EQ(P(w).SendMidiMsg(0x80, 60, 0, 3, S(w).m_audioPath), kPlatformCode);
    // A send that fails gives the message back and throws.
    w.fake.Fail("Performance1.SendPMsg*", kPlatformCode, 1);
    // With a null path the conversion and the graph lookup are left out, and the failure carries
    // the text of CPerformance.
    EXPECT_DM_THROW(P(w).SendMidiMsg(0x80, 60, 0, 3, nullptr), "CPerformance::SendMidiMsg()", kPlatformCode, 246);
    w.fake.Fail("Performance1.AllocPMsg*", E_OUTOFMEMORY, 1);
    EXPECT_DM_THROW(P(w).SendMidiMsg(0x80, 60, 0, 3, nullptr), "CPerformance::SendMidiMsg()", E_OUTOFMEMORY, 228);
    // Four sends so far but only two frees: the failed stamp and the failed send give their
    // message back, the successful send leaves it with the performance, and the failed allocation
    // never had one.
    EXPECT_EQ(w.fake.CallsMatching("Performance1.FreePMsg*").size(), 2u);
    // The path's failures come with the path's text.
    w.fake.Fail("Path1.ConvertPChannel*", kPlatformCode, 1);
    EXPECT_DM_THROW(P(w).SendMidiMsg(0x80, 60, 0, 3, S(w).m_audioPath), "CAPathPerformance::SendMidiMsg()",
                    kPlatformCode, 271);
    w.fake.Fail("Path1.GetObjectInPath*", kPlatformCode, 1);
    EXPECT_DM_THROW(P(w).SendMidiMsg(0x80, 60, 0, 3, S(w).m_audioPath), "CAPathPerformance::SendMidiMsg()",
                    kPlatformCode, 261);
    CAudioPath empty;
    EXPECT_DM_THROW(P(w).SendMidiMsg(0x80, 60, 0, 3, empty), "CAPathPerformance::SendMidiMsg()", DM_FAILED, 253);
    // The graph is fetched for a send and has to be released on the way out, whether the send
    // succeeded or failed.
    EXPECT_EQ(w.fake.References("Graph1"), 0);
}

// Follows one holder through its whole life: empty, filled with an instrument, downloaded, refused
// while occupied, and unloaded. Each step depends on the state the previous one left behind.
TEST(UnusedOperations, InstrumentsAreDownloadedAndUnloadedThroughTheirPort) {
    LibraryWorld w;
    w.CreatePerformance();
    CInstrument instrument;
    DWORD group = 0;
    DWORD channel = 0;
    EXPECT_DM_THROW(P(w).DownloadInstrument(instrument, 0, &group, &channel), "CPerformance::DownloadInstrument()",
                    DM_FAILED, 277);  // nothing to download
    EXPECT_DM_THROW(P(w).UnloadInstrument(instrument), "CPerformance::UnloadInstrument()", DM_FAILED, 296);
    // Filled directly, so the guards that follow no longer refuse for want of an instrument.
    instrument.m_pInstrument = w.fake.NewInstrument();
    // The instrument is present now and the null group pointer is the reason, yet the refusal
    // comes from the same guard at 277.
    EXPECT_DM_THROW(P(w).DownloadInstrument(instrument, 0, nullptr, &channel), "CPerformance::DownloadInstrument()",
                    DM_FAILED, 277);
    // Fails once only. The download after it succeeds with the same holder, so a failed attempt
    // must not leave the holder marked as downloaded.
    w.fake.Fail("Performance1.DownloadInstrument*", kPlatformCode, 1);
    EXPECT_DM_THROW(P(w).DownloadInstrument(instrument, 0, &group, &channel), "CPerformance::DownloadInstrument()",
                    kPlatformCode, 281);

    P(w).DownloadInstrument(instrument, 2, &group, &channel, DMUS_NOTERANGE{36, 60});
    EXPECT_NE(instrument.m_pPort, nullptr);
    // The holder keeps the port it was downloaded to, since UnloadInstrument has to go to that
    // port.
    EXPECT_EQ(instrument.m_pPort, P(w).m_pPort);
    // A second download into the same holder would lose the first.
    EXPECT_DM_THROW(P(w).DownloadInstrument(instrument, 2, &group, &channel), "CPerformance::DownloadInstrument()",
                    DM_FAILED, 277);
    w.fake.Fail("Port1.UnloadInstrument*", kPlatformCode, 1);
    EXPECT_DM_THROW(P(w).UnloadInstrument(instrument), "CPerformance::UnloadInstrument()", kPlatformCode, 299);
    // Succeeds after the failed attempt above, which shows that a failed unload keeps the download
    // in the holder and can be repeated.
    P(w).UnloadInstrument(instrument);
    EXPECT_EQ(instrument.m_pDownloaded, nullptr);
    // The 2 in the pattern leaves out the failed attempt on channel 0. A single match also shows
    // that the refused second download did not reach the platform. The note range 36 to 60 is
    // passed as an array of one.
    EXPECT_THAT(w.fake.CallsMatching("Performance1.DownloadInstrument(Instrument1, 2,*"),
                ElementsAre("Performance1.DownloadInstrument(Instrument1, 2, &out, 36-60, 1, &out, &out, &out)"));
}

TEST(UnusedOperations, MessagesCarryTheThrowSitesTextsAsWritten) {
    // A message shows its throw site's fixed text as it is written, slips and all, so that the
    // text of a reported message leads straight to the line that threw it.
    LibraryWorld w;
    // Nothing is staged, so both calls stop at their guards. The two texts stand in kOperations as
    // well, so a change to either in the library has to be made in both places.
    EXPECT_DM_THROW(P(w).AdjustTime(1), "CPerformance::AdjutTime()", DM_FAILED, 393);
    EXPECT_DM_THROW(L(w).SetDopplerFactor(1, 0), "C3DListener:SetDopplerFactor()", DM_FAILED, 201);
}

}  // namespace
