#pragma once
// The music engine's root object: it opens the output when the program hands over its window.

#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/ref_counted.h"

#include <memory>

namespace tonalink_openal {

class MusicObject final : public RefCounted<tonalink::IDirectMusic8> {
public:
    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    // Without an output object of the caller's, opens the default device (DSERR_NODRIVER
    // when there is none).
    tonalink::HRESULT SetDirectSound(tonalink::IDirectSound* directSound, HWND window) override;

    // The mixer, opened on first need; null when no device opens.
    [[nodiscard]] std::shared_ptr<Mixer> OpenMixer();

private:
    std::shared_ptr<Mixer> m_mixer;
};

}  // namespace tonalink_openal
