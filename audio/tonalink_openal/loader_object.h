#pragma once
// The loader: turns a RIFF WAVE or a Standard MIDI File, in memory or in a file, into a
// segment. Instrument collections are not supported: the synthesizer plays its soundfont.

#include "audio/tonalink_openal/ref_counted.h"

#include <string>

namespace tonalink_openal {

class LoaderObject final : public RefCounted<tonalink::IDirectMusicLoader8> {
public:
    tonalink::HRESULT QueryInterface(tonalink::REFIID iid, void** object) override;
    tonalink::HRESULT GetObject(tonalink::DMUS_OBJECTDESC* description, tonalink::REFIID iid, void** out) override;
    tonalink::HRESULT ClearCache(tonalink::REFGUID objectClass) override;
    tonalink::HRESULT CollectGarbage() override;
    tonalink::HRESULT ReleaseObjectByUnknown(tonalink::IUnknown* object) override;
    tonalink::HRESULT LoadObjectFromFile(tonalink::REFCLSID objectClass, tonalink::REFIID iid,
                                         const tonalink::WCHAR* fileName, void** out) override;
    tonalink::HRESULT SetSearchDirectory(tonalink::REFGUID objectClass, const tonalink::WCHAR* directory,
                                         BOOL clear) override;

private:
    std::string m_searchDirectory;  // UTF-8; file names without a full path are found here
};

}  // namespace tonalink_openal
