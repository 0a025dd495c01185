#pragma once
// The synthesizer port of a performance. Its instruments come from the soundfont; instrument
// collections of the program's own cannot be downloaded to it.

#include "audio/tonalink_openal/ref_counted.h"

namespace tonalink_openal {

class PortObject final : public RefCounted<tonalink::IDirectMusicPort8> {
public:
    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override {
        return Answer(iid, object, {tonalink::IID_IUnknown, tonalink::IID_IDirectMusicPort8});
    }
    tonalink::HRESULT UnloadInstrument(tonalink::IDirectMusicDownloadedInstrument* instrument) override {
        return instrument == nullptr ? tonalink::E_POINTER : tonalink::E_NOTIMPL;
    }
};

}  // namespace tonalink_openal
