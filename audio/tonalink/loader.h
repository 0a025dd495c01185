#pragma once
// CDLSLoader: the loader, which turns resources and files into segments and collections.

#include "audio/tonalink/collection.h"
#include "audio/tonalink/platform.h"
#include "audio/tonalink/wave_sample.h"

namespace tonalink {

class CSegment;

class CDLSLoader {
public:
    CDLSLoader() = default;
    ~CDLSLoader();  // empties the loader's cache, then releases it
    CDLSLoader(const CDLSLoader&) = delete;
    CDLSLoader& operator=(const CDLSLoader&) = delete;

    HRESULT Initialize();

    // Loads the resource (name and type as FindResourceA takes them) into segment, releasing what
    // segment held first. The bytes are used in place. isMidiFile marks a Standard MIDI File.
    HRESULT LoadSegmentFromResource(LPCSTR name, LPCSTR type, CSegment& segment, BOOL isMidiFile);

    // Loads a collection from a file, or the default General MIDI collection when fileName is null.
    HRESULT LoadDLS(LPCSTR fileName, CCollection& collection);
    HRESULT LoadDLSFromResource(LPCSTR name, LPCSTR type, CCollection& collection);
    HRESULT LoadSegment(LPCSTR fileName, CSegment& segment, BOOL isMidiFile);
    HRESULT SetSearchDirectory(LPCSTR directory, BOOL clear);
    // DM_FAILED (without a call) when the loader or the collection is empty.
    HRESULT UnloadCollection(CCollection& collection);
    // Reads a RIFF WAVE file, or with fromResource a resource of type "WAVE" named name.
    HRESULT LoadWaveFile(LPCSTR name, CWaveSample& sample, BOOL fromResource);

    IDirectMusicLoader8* m_pLoader = nullptr;
};

}  // namespace tonalink
