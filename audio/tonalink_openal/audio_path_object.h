#pragma once
// An audio path: a route from a performance to the output, with its volume and, for the 3D
// type, one mono 3D buffer that every sound played on it goes through.

#include "audio/tonalink_openal/mixer.h"
#include "audio/tonalink_openal/ref_counted.h"

#include <memory>

namespace tonalink_openal {

class AudioPathObject final : public RefCounted<tonalink::IDirectMusicAudioPath8> {
public:
    AudioPathObject(std::shared_ptr<Mixer> mixer, int performance, DWORD type, bool active);

    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    tonalink::HRESULT SetVolume(long volume, DWORD duration) override;
    tonalink::HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, tonalink::REFGUID object, DWORD index,
                                      tonalink::REFIID iid, void** out) override;
    tonalink::HRESULT Activate(BOOL activate) override;
    tonalink::HRESULT ConvertPChannel(DWORD pchannel, DWORD* converted) override;

    [[nodiscard]] const std::shared_ptr<Mixer>& MixerOf() const { return m_mixer; }
    [[nodiscard]] int Id() const { return m_path; }
    [[nodiscard]] int Performance() const { return m_performance; }

private:
    ~AudioPathObject() override;

    std::shared_ptr<Mixer> m_mixer;
    int m_performance = 0;
    int m_path = 0;
};

// A standard path type the mixer can build.
[[nodiscard]] bool IsKnownPathType(DWORD type);

}  // namespace tonalink_openal
