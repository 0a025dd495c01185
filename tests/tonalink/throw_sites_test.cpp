// Every throw site of the operations the program calls: the guard (DM_FAILED) and the
// platform's failure, each with its member-function text and line. Each case also ends with
// the leak check of LibraryWorld, so a throw never costs a reference.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tonalink/library_world.h"

namespace {

using namespace tonalink;
using tonalink_test::LibraryWorld;

// Runs each row of one table as its own test against a fresh world of fake platform objects. A row
// brings the objects to a chosen stage, makes one platform call fail where it names one, runs one
// action and compares the exception's text, code and line with what the row expects. The stage and
// action helpers are shared, so one call such as InitSegment reaches different throw sites
// depending on how far the objects were brought. The reported code differs from E_FAIL, so a row
// also shows whether the platform's code is passed on or replaced.
constexpr HRESULT kPlatformCode = DSERR_NODRIVER;  // what the fake reports when told to fail

// The fields stand in the order they are used: the name for gtest, then stage, failure and action,
// then what the exception has to carry. Rows are filled by position, so a field added in the
// middle shifts the rest.
struct ThrowSite {
    // Becomes the last part of the gtest name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(LibraryWorld&)> stage;  // how far the objects are brought first
    const char* failPattern;                   // the platform call made to fail, or null
    std::function<void(LibraryWorld&)> action;
    const char* text;
    // DM_FAILED where the library's own check refuses, kPlatformCode where the platform's code is
    // passed on, E_FAIL from the steps that load a resource.
    HRESULT code;
    // A line alone does not name a site: 139 is expected from both CDirectMusic::Initialize() and
    // CPerformance::Initialize(), and only the text tells them apart.
    int line;
};
// CTest names each case by what gtest prints of it: the site, not its bytes.
void PrintTo(const ThrowSite& site, std::ostream* os) { *os << site.name; }

// Leaves the world as constructed, with its wrappers still empty, so that their guards refuse.
void Nothing(LibraryWorld&) {}
// Serves as a stage and, in the first two rows, as the action, where CreateMusic() itself has to
// let the exception out.
void Music(LibraryWorld& w) { w.CreateMusic(); }
void Loader(LibraryWorld& w) { w.CreateLoader(); }
void Performance(LibraryWorld& w) { w.CreatePerformance(); }
// Fills the segment's buffer and listener as well as its path; the rows that fail Buffer1 and
// Listener1 calls start from here.
void Path(LibraryWorld& w) { w.CreatePath(); }
// The segment has both data and a path from here on, so playing and stopping get past their guards
// to the platform call.
void Loaded(LibraryWorld& w) { w.LoadSegment(); }

// The fake has resource 123 and lacks 999, so ResourceMissing needs no armed failure. With midi
// set to 1 the load also sets the GUID_StandardMIDIFile parameter, which MidiParamFails relies on.
void Load(LibraryWorld& w, int id = 123, BOOL midi = 0) {
    w.Loader().LoadSegmentFromResource(MakeIntResource(id), "SOUNDS", w.Segment(), midi);
}
// The guard sits in CAPathPerformance::PlaySegment and the platform call in
// CPerformance::PlaySegment, so this one call is expected with either text.
void Play(LibraryWorld& w) { w.Performance().PlaySegment(w.Segment(), DMUS_SEGF_SECONDARY, 0); }
void InitPerformance(LibraryWorld& w) {
    w.Performance().Initialize(w.Music(), nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, 64, 0, nullptr);
}
// Creates the path and looks up its buffer and listener, so each of these steps can throw out of
// this call: 155 and 158 come from the path, 171 from the buffer, 188 from the listener.
void InitSegment(LibraryWorld& w) { w.Segment().Initialize(w.Performance(), DMUS_APATH_DYNAMIC_3D, 64); }

// A pattern covers the recorded arguments too and can single out one use of a call:
// GetObjectInPath with 0xfffffffb, 0x6000 fails the buffer lookup but not the listener's, which
// asks with 0x0, 0x8000. A row that fails a creation step has to start before the stage that
// performs it, which is why BufferNotFound starts at Performance and not at Path.
const ThrowSite kSites[] = {
    // The music engine and the loader.
    {"MusicNotCreated", Nothing, "CoCreateInstance(CLSID_DirectMusic,*", Music, "CDirectMusic::Initialize()",
     kPlatformCode, 139},
    {"SetDirectSoundFails", Nothing, "Music1.SetDirectSound*", Music, "CDirectMusic::Initialize()", kPlatformCode, 142},
    {"LoaderNotCreated", Music, "CoCreateInstance(CLSID_DirectMusicLoader,*",
     [](LibraryWorld& w) { w.Loader().Initialize(); }, "CDLSLoader::Initialize()", kPlatformCode, 146},

    // Loading from a resource: the loader's own codes become E_FAIL.
    {"ResourceMissing", Loader, nullptr, [](LibraryWorld& w) { Load(w, 999); }, "CDLSLoader::LoadSegmentFromResource()",
     E_FAIL, 296},
    {"ResourceNotLoaded", Loader, "LoadResource*", [](LibraryWorld& w) { Load(w); },
     "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 300},
    {"GetObjectFails", Loader, "Loader1.GetObject*", [](LibraryWorld& w) { Load(w); },
     "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 318},
    {"MidiParamFails", Loader, "Segment1.SetParam(GUID_StandardMIDIFile*", [](LibraryWorld& w) { Load(w, 123, 1); },
     "CDLSLoader::LoadSegmentFromResource()", E_FAIL, 323},
    {"NoLoader", Music, nullptr, [](LibraryWorld& w) { Load(w); }, "CDLSLoader::LoadSegmentFromResource()", DM_FAILED,
     325},

    // Performances.
    {"PerformanceNotCreated", Loader, "CoCreateInstance(CLSID_DirectMusicPerformance,*", InitPerformance,
     "CPerformance::Initialize()", kPlatformCode, 139},
    {"PerformanceWithoutMusic", Nothing, nullptr, InitPerformance, "CAPathPerformance::Initialize()", DM_FAILED, 136},
    {"PerformanceTwice", Performance, nullptr, InitPerformance, "CAPathPerformance::Initialize()", DM_FAILED, 136},
    {"InitAudioFails", Loader, "Performance1.InitAudio*", InitPerformance, "CAPathPerformance::Initialize()",
     kPlatformCode, 142},
    {"VolumeWithoutPerformance", Nothing, nullptr, [](LibraryWorld& w) { w.Performance().SetMasterVolume(1000); },
     "CPerformance::SetMasterVolume()", DM_FAILED, 313},
    {"VolumeFails", Performance, "Performance1.SetGlobalParam*",
     [](LibraryWorld& w) { w.Performance().SetMasterVolume(1000); }, "CPerformance::SetMasterVolume()", kPlatformCode,
     316},
    {"StopAllWithoutPerformance", Nothing, nullptr, [](LibraryWorld& w) { w.Performance().StopAll(); },
     "CPerformance::StopAll()", DM_FAILED, 195},
    {"StopAllFails", Performance, "Performance1.Stop(*", [](LibraryWorld& w) { w.Performance().StopAll(); },
     "CPerformance::StopAll()", kPlatformCode, 198},

    // Paths, buffers and listeners.
    {"PathWithoutPerformance", Nothing, nullptr, InitSegment, "CAPathPerformance::CreateAudioPath()", DM_FAILED, 155},
    {"PathAlreadyHeld", Path, nullptr, InitSegment, "CAPathPerformance::CreateAudioPath()", DM_FAILED, 155},
    {"PathNotCreated", Performance, "Performance1.CreateStandardAudioPath*", InitSegment,
     "CAPathPerformance::CreateAudioPath()", kPlatformCode, 158},
    {"BufferFromEmptyPath", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_audioPath.Get3DBuffer(w.Segment().m_buffer); }, "CAudioPath::Get3DBuffer()",
     DM_FAILED, 167},
    {"BufferNotFound", Performance, "Path1.GetObjectInPath(0xfffffffb, 0x6000,*", InitSegment,
     "CAudioPath::Get3DBuffer()", kPlatformCode, 171},
    {"ListenerFromEmptyPath", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_audioPath.Get3DListener(w.Segment().m_listener); },
     "CAudioPath::Get3DListener()", DM_FAILED, 184},
    {"ListenerAlreadyHeld", Path, nullptr,
     [](LibraryWorld& w) { w.Segment().m_audioPath.Get3DListener(w.Segment().m_listener); },
     "CAudioPath::Get3DListener()", DM_FAILED, 184},
    {"ListenerNotFound", Performance, "Path1.GetObjectInPath(0x0, 0x8000,*", InitSegment, "CAudioPath::Get3DListener()",
     kPlatformCode, 188},
    {"MinDistanceWithoutBuffer", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_buffer.SetMinDistance(15.0f, DS3D_IMMEDIATE); }, "C3DBuffer::SetMinDistance()",
     DM_FAILED, 201},
    {"MinDistanceFails", Path, "Buffer1.SetMinDistance*",
     [](LibraryWorld& w) { w.Segment().m_buffer.SetMinDistance(15.0f, DS3D_IMMEDIATE); }, "C3DBuffer::SetMinDistance()",
     kPlatformCode, 202},
    {"PositionWithoutBuffer", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_buffer.SetPosition(1, 2, 3, DS3D_IMMEDIATE); }, "C3DBuffer::SetPosition()",
     DM_FAILED, 221},
    {"PositionFails", Path, "Buffer1.SetPosition*",
     [](LibraryWorld& w) { w.Segment().m_buffer.SetPosition(1, 2, 3, DS3D_IMMEDIATE); }, "C3DBuffer::SetPosition()",
     kPlatformCode, 222},
    {"OrientationWithoutListener", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_listener.SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE); },
     "C3DListener::SetOrientation()", DM_FAILED, 252},
    {"OrientationFails", Path, "Listener1.SetOrientation*",
     [](LibraryWorld& w) { w.Segment().m_listener.SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE); },
     "C3DListener::SetOrientation()", kPlatformCode, 253},
    {"ListenerPositionWithoutListener", Nothing, nullptr,
     [](LibraryWorld& w) { w.Segment().m_listener.SetListenerPosition(1, 2, 3, DS3D_IMMEDIATE); },
     "C3DListener::SetListenerPosition()", DM_FAILED, 262},
    {"ListenerPositionFails", Path, "Listener1.SetPosition*",
     [](LibraryWorld& w) { w.Segment().m_listener.SetListenerPosition(1, 2, 3, DS3D_IMMEDIATE); },
     "C3DListener::SetListenerPosition()", kPlatformCode, 263},

    // Segments.
    {"DownloadEmptySegment", Performance, nullptr, [](LibraryWorld& w) { w.Segment().Download(w.Performance()); },
     "CSegment::Download()", DM_FAILED, 158},
    {"DownloadToEmptyPerformance", Path, nullptr,
     [](LibraryWorld& w) {
         // The segment gets its data first, so that only the empty performance can set off the
         // guard at 158, the same guard DownloadEmptySegment reaches with the roles reversed.
         Load(w);
         CAPathPerformance empty;
         w.Segment().Download(empty);
     },
     "CSegment::Download()", DM_FAILED, 158},
    {"DownloadFails", Path, "Segment1.Download*",
     [](LibraryWorld& w) {
         // The Path stage leaves the segment without data, and Download would then stop at its
         // guard before it reached the armed failure.
         Load(w);
         w.Segment().Download(w.Performance());
     },
     "CSegment::Download()", kPlatformCode, 161},
    {"RepeatsOfEmptySegment", Nothing, nullptr, [](LibraryWorld& w) { w.Segment().SetRepeats(0xFFFFFFFFu); },
     "CSegment::SetRepeats()", DM_FAILED, 345},
    {"RepeatsFail", Loaded, "Segment1.SetRepeats*", [](LibraryWorld& w) { w.Segment().SetRepeats(0xFFFFFFFFu); },
     "CSegment::SetRepeats()", kPlatformCode, 346},
    {"SegmentVolumeWithoutData", Path, nullptr, [](LibraryWorld& w) { w.Segment().SetVolume(0, 0); },
     "C3DSegment::SetVolume()", DM_FAILED, 184},
    {"PathVolumeWithoutPath", Nothing, nullptr, [](LibraryWorld& w) { w.Segment().m_audioPath.SetVolume(0, 0); },
     "CAudioPath::SetVolume()", DM_FAILED, 151},
    {"PathVolumeFails", Loaded, "Path1.SetVolume*", [](LibraryWorld& w) { w.Segment().SetVolume(-1000, 0); },
     "CAudioPath::SetVolume()", kPlatformCode, 154},

    // Playing and stopping.
    {"PlayWithoutPerformance", Nothing, nullptr, Play, "CAPathPerformance::PlaySegment(C3DSegment)", DM_FAILED, 184},
    {"PlayWithoutData", Path, nullptr, Play, "CAPathPerformance::PlaySegment(C3DSegment)", DM_FAILED, 184},
    {"PlayFails", Loaded, "Performance1.PlaySegmentEx*", Play, "CPerformance::PlaySegment()", kPlatformCode, 158},
    {"PlayGivesNoState", Loaded, nullptr,
     [](LibraryWorld& w) {
         // Armed inside the action because failPattern can only make a call fail. Here the call
         // succeeds but hands back no state object, and the library answers with its own
         // DM_FAILED.
         w.fake.ReturnNoObject("Performance1.PlaySegmentEx*");
         Play(w);
     },
     "CPerformance::PlaySegment()", DM_FAILED, 166},
    {"StateWithoutItsInterface", Loaded, "State1.QueryInterface*", Play, "CPerformance::PlaySegment()", kPlatformCode,
     165},
    {"StopWithoutPerformance", Nothing, nullptr, [](LibraryWorld& w) { w.Performance().Stop(w.Segment(), 0, 0); },
     "CPerformance::Stop()", DM_FAILED, 179},
    {"StopEmptySegment", Path, nullptr, [](LibraryWorld& w) { w.Performance().Stop(w.Segment(), 0, 0); },
     "CPerformance::Stop()", DM_FAILED, 179},
    {"StopFails", Loaded, "Performance1.StopEx*", [](LibraryWorld& w) { w.Performance().Stop(w.Segment(), 0, 0); },
     "CPerformance::Stop()", kPlatformCode, 182},
};

class ThrowSiteTest : public ::testing::TestWithParam<ThrowSite> {};

TEST_P(ThrowSiteTest, ReportsItsTextCodeAndLine) {
    const ThrowSite& site = GetParam();
    // A new world for each row keeps an armed failure from reaching the next one.
    LibraryWorld world;
    site.stage(world);
    // Armed only after the stage, whose own platform calls have to succeed; otherwise the
    // exception could leave the stage, outside the expectation below.
    if (site.failPattern != nullptr) world.fake.Fail(site.failPattern, kPlatformCode);
    EXPECT_DM_THROW(site.action(world), site.text, site.code, site.line);
}

// Gives names such as CalledOperations/ThrowSiteTest.ReportsItsTextCodeAndLine/PlayFails, so a
// single site can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(CalledOperations, ThrowSiteTest, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<ThrowSite>& info) { return std::string(info.param.name); });

}  // namespace
