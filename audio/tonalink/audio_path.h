#pragma once
// CAudioPath: one audio path, the route of a segment's sound through its own buffers.

#include "audio/tonalink/platform.h"

namespace tonalink {

class C3DBuffer;
class C3DListener;

class CAudioPath {
public:
    CAudioPath() = default;
    ~CAudioPath();  // ReleaseAudioPath()
    CAudioPath(const CAudioPath&) = delete;
    CAudioPath& operator=(const CAudioPath&) = delete;

    // volume in hundredths of a decibel, reached over duration milliseconds (0: at once).
    HRESULT SetVolume(long volume, DWORD duration);
    // The first 3D buffer of the path's buffer stage, into an empty buffer.
    HRESULT Get3DBuffer(C3DBuffer& buffer);
    // The listener of the primary buffer the path plays into, into an empty listener.
    HRESULT Get3DListener(C3DListener& listener);
    HRESULT ReleaseAudioPath();  // S_FALSE when empty

    HRESULT Activate(BOOL activate);
    HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                            void** out);

    IDirectMusicAudioPath8* m_pPath = nullptr;
};

}  // namespace tonalink
