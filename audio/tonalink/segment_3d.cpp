#include "audio/tonalink/segment_3d.h"

#include "audio/tonalink/apath_performance.h"
#include "audio/tonalink/exception.h"

namespace tonalink {
namespace {

constexpr const char* kSetVolume = "C3DSegment::SetVolume()";
constexpr int kLineVolumeGuard = 184;

constexpr const char* kGetObjectInPath = "C3DSegment::GetObjectInPath()";
constexpr int kLineObjectGuard = 198;

constexpr const char* kAssign3D = "C3DSegment::operator=()";
constexpr int kLineAssign3DGuard = 219;
constexpr int kLineAssign3DClone = 224;
constexpr int kLineAssign3DQuery = 227;

constexpr const char* kAssignPlain = "(C3DSegment)CSegment::operator=(CSegment)";
constexpr int kLineAssignPlainGuard = 240;
constexpr int kLineAssignPlainClone = 245;
constexpr int kLineAssignPlainQuery = 248;

}  // namespace

C3DSegment::~C3DSegment() { ReleaseAll(); }

C3DSegment& C3DSegment::operator=(const C3DSegment& source) {
    AssignClone(source, kAssign3D, kLineAssign3DGuard, kLineAssign3DClone, kLineAssign3DQuery);
    return *this;
}

C3DSegment& C3DSegment::operator=(const CSegment& source) {
    AssignClone(source, kAssignPlain, kLineAssignPlainGuard, kLineAssignPlainClone, kLineAssignPlainQuery);
    return *this;
}

HRESULT C3DSegment::Initialize(CAPathPerformance& performance, DWORD type, DWORD pchannelCount) {
    // Each step reports its own failure; what earlier steps filled stays until ReleaseAll.
    performance.CreateAudioPath(m_audioPath, type, pchannelCount, 1);
    m_audioPath.Get3DBuffer(m_buffer);
    m_audioPath.Get3DListener(m_listener);
    m_bExternalPath = 0;
    return S_OK;
}

HRESULT C3DSegment::Initialize(CAudioPath& path) {
    // A path held before is given up first: an own one released, a borrowed one only forgotten.
    if (m_bExternalPath) {
        m_audioPath.m_pPath = nullptr;
    } else {
        m_audioPath.ReleaseAudioPath();
    }
    m_audioPath.m_pPath = path.m_pPath;  // borrowed: no reference taken, none released
    m_bExternalPath = 1;
    return m_audioPath.Get3DBuffer(m_buffer);
}

HRESULT C3DSegment::SetVolume(long volume, DWORD duration) {
    // The guard is on the segment, not on the path.
    ThrowIfAny(kSetVolume, kLineVolumeGuard, m_pSegment == nullptr);
    return m_audioPath.SetVolume(volume, duration);
}

HRESULT C3DSegment::ReleaseAll() {
    // Everything obtained from the path goes before the path.
    m_buffer.Release3DBuffer();
    m_listener.ReleaseListener();
    ReleaseSegment();
    if (m_bExternalPath) {
        m_audioPath.m_pPath = nullptr;
        m_bExternalPath = 0;
    }
    m_audioPath.ReleaseAudioPath();
    return S_OK;
}

HRESULT C3DSegment::GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                                    void** out) {
    ThrowIfAny(kGetObjectInPath, kLineObjectGuard, m_pSegment == nullptr);
    return m_audioPath.GetObjectInPath(pchannel, stage, buffer, object, index, iid, out);
}

}  // namespace tonalink
