#pragma once
// C3DSegment: a segment that plays on an audio path of its own and carries that path's 3D
// buffer and the listener behind it: one sound source. Not polymorphic.

#include "audio/tonalink/audio_path.h"
#include "audio/tonalink/buffer_3d.h"
#include "audio/tonalink/listener_3d.h"
#include "audio/tonalink/segment.h"

namespace tonalink {

class CAPathPerformance;

class C3DSegment : public CSegment {
public:
    C3DSegment() = default;
    ~C3DSegment();  // ReleaseAll()
    C3DSegment(const C3DSegment&) = delete;
    // Take a clone of source's segment; the 3D members stay as they are.
    C3DSegment& operator=(const C3DSegment& source);
    C3DSegment& operator=(const CSegment& source);

    // A standard path of this type made on performance, its 3D buffer and its listener.
    HRESULT Initialize(CAPathPerformance& performance, DWORD type, DWORD pchannelCount);
    // Borrows path (no reference; never released here) and fetches its 3D buffer; no listener.
    HRESULT Initialize(CAudioPath& path);
    // volume in hundredths of a decibel over duration milliseconds, on the segment's own path.
    HRESULT SetVolume(long volume, DWORD duration);
    // 3D buffer, listener, segment (unloaded everywhere first), then the path unless borrowed.
    HRESULT ReleaseAll();

    HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                            void** out);
    CAudioPath& GetAudioPath() { return m_audioPath; }

    C3DBuffer m_buffer;
    C3DListener m_listener;
    BOOL m_bExternalPath = 0;
    CAudioPath m_audioPath;
};

}  // namespace tonalink
