/*
 * Gives a performance its route to the output by wrapping one mixer path: construction adds the
 * path, destruction removes it, and the calls between act on it through m_path. GetObjectInPath
 * builds small objects for the path's 3D buffer, the listener or a tool graph. The mixer is held
 * by shared pointer, so it is still there when the path has to be removed.
 */
#include "audio/tonalink_openal/audio_path_object.h"

#include "audio/tonalink_openal/buffer_3d_object.h"
#include "audio/tonalink_openal/listener_3d_object.h"
#include "audio/tonalink_openal/tool_graph_object.h"
#include "audio/tonalink_openal/volume.h"

namespace tonalink_openal {

using namespace tonalink;

// The constructor does not check its type, so callers need to ask this first; an unknown type
// would quietly become a non-3D path.
bool IsKnownPathType(DWORD type) {
    return type == DMUS_APATH_SHARED_STEREOPLUSREVERB || type == DMUS_APATH_DYNAMIC_3D ||
           type == DMUS_APATH_DYNAMIC_MONO || type == DMUS_APATH_DYNAMIC_STEREO;
}

AudioPathObject::AudioPathObject(std::shared_ptr<Mixer> mixer, int performance, DWORD type, bool active)
    : m_mixer(std::move(mixer)), m_performance(performance) {
    m_path = m_mixer->AddPath(performance, type == DMUS_APATH_DYNAMIC_3D, active);
}

AudioPathObject::~AudioPathObject() { m_mixer->RemovePath(m_path); }

HRESULT AudioPathObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusicAudioPath8});
}

HRESULT AudioPathObject::SetVolume(long volume, DWORD duration) {
    // A volume out of range is refused, not clamped, and the path keeps its old one.
    if (volume < kMinBufferVolume || volume > kMaxBufferVolume) return E_INVALIDARG;
    m_mixer->SetPathVolume(m_path, volume, duration);
    return S_OK;
}

HRESULT AudioPathObject::GetObjectInPath(DWORD, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                                         void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const bool anyObject = object == GUID_NULL;
    if (stage == DMUS_PATH_BUFFER && iid == IID_IDirectSound3DBuffer) {
        // A 3D path has exactly one buffer, and it is a 3D one.
        if (!m_mixer->PathIs3D(m_path) || buffer != 0 || index != 0 || !anyObject) return E_NOINTERFACE;
        // Each request makes a new object. This one is given the path itself, whereas the listener
        // below gets only the mixer.
        return Hand(static_cast<IDirectSound3DBuffer*>(new Buffer3DObject(this)), out);
    }
    if (stage == DMUS_PATH_PRIMARY_BUFFER && iid == IID_IDirectSound3DListener) {
        if (buffer != 0 || index != 0 || !anyObject) return E_NOINTERFACE;
        return Hand(static_cast<IDirectSound3DListener*>(new Listener3DObject(m_mixer)), out);
    }
    if (stage == DMUS_PATH_AUDIOPATH_GRAPH && iid == IID_IDirectMusicGraph) {
        // The buffer number and object class are not checked for the graph.
        if (index != 0) return E_NOINTERFACE;
        return Hand(static_cast<IDirectMusicGraph*>(new ToolGraphObject()), out);
    }
    return E_NOINTERFACE;
}

HRESULT AudioPathObject::Activate(BOOL activate) {
    // An inactive path plays nothing; what played on it stops.
    if (activate == 0) m_mixer->StopPath(m_path);
    // Any nonzero value counts as active. Activating again only sets this state; nothing here
    // restarts what was stopped.
    m_mixer->SetPathActive(m_path, activate != 0);
    return S_OK;
}

HRESULT AudioPathObject::ConvertPChannel(DWORD pchannel, DWORD* converted) {
    if (converted == nullptr) return E_POINTER;
    // One synthesizer behind every path: performance channels map onto themselves.
    *converted = pchannel;
    return S_OK;
}

}  // namespace tonalink_openal
