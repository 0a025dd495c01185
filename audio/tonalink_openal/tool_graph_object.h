#pragma once
// An audio path's tool graph. No tools are ever inserted, so a message passes it unchanged.

#include "audio/tonalink_openal/ref_counted.h"

namespace tonalink_openal {

class ToolGraphObject final : public RefCounted<tonalink::IDirectMusicGraph> {
public:
    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override {
        return Answer(iid, object, {tonalink::IID_IUnknown, tonalink::IID_IDirectMusicGraph});
    }
    tonalink::HRESULT StampPMsg(tonalink::DMUS_PMSG* message) override {
        if (message == nullptr) return tonalink::E_POINTER;
        return tonalink::S_OK;
    }
};

}  // namespace tonalink_openal
