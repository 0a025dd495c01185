#include "audio/tonalink_openal/music_object.h"

namespace tonalink_openal {

using namespace tonalink;

HRESULT MusicObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusic8});
}

HRESULT MusicObject::SetDirectSound(IDirectSound* directSound, HWND) {
    // The output is always our own mixer; an output object of the caller's cannot be used.
    if (directSound != nullptr) return E_NOTIMPL;
    return OpenMixer() ? S_OK : DSERR_NODRIVER;
}

std::shared_ptr<Mixer> MusicObject::OpenMixer() {
    if (!m_mixer) m_mixer = Mixer::Create();
    return m_mixer;
}

}  // namespace tonalink_openal
