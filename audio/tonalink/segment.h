#pragma once
// CSegment: one playable segment, the performances it was downloaded to and the state of its
// latest play. Not polymorphic; C3DSegment adds an audio path of its own.

#include <vector>

#include "audio/tonalink/collection.h"
#include "audio/tonalink/platform.h"

namespace tonalink {

class CPerformance;

class CSegment {
public:
    CSegment() = default;
    ~CSegment();  // ReleaseSegment(), then the latest state's reference
    CSegment(const CSegment&) = delete;
    // Takes a clone of source's segment (what this held is released first).
    CSegment& operator=(const CSegment& source);

    HRESULT Download(CPerformance& performance);
    HRESULT Unload(CPerformance& performance);
    HRESULT SetRepeats(DWORD repeats);  // 0xFFFFFFFF: for ever
    // Unloads from every performance in the download list, then releases the segment;
    // S_FALSE when there was no segment. The segment state is kept.
    HRESULT ReleaseSegment();

    HRESULT ConnectToDLS(CCollection& collection);
    HRESULT GetRepeats(DWORD* repeats);
    HRESULT GetSeek(MUSIC_TIME* seek);
    HRESULT GetSegment(IDirectMusicSegment** segment);
    HRESULT SetStartPoint(MUSIC_TIME start);
    HRESULT GetStartPoint(MUSIC_TIME* start);
    HRESULT GetStartTime(MUSIC_TIME* start);
    HRESULT SetDefaultResolution(DWORD flags);
    HRESULT GetDefaultResolution(DWORD* flags);
    HRESULT SetLength(MUSIC_TIME length);
    HRESULT GetLength(MUSIC_TIME* length);
    HRESULT GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end);
    HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end);
    HRESULT SetPChannelsUsed(DWORD count, DWORD* channels);

    IDirectMusicSegment8* m_pSegment = nullptr;
    IDirectMusicSegmentState8* m_pSegmentState = nullptr;   // of the latest PlaySegment
    IDirectMusicPerformance8* m_pPerformance = nullptr;     // of the latest Download; not owned
    std::vector<IDirectMusicPerformance8*> m_downloadedTo;  // in download order, duplicates kept; not owned

protected:
    // The clone step of the assignments, with the texts and lines of the assigning class.
    void AssignClone(const CSegment& source, const char* memberFunction, int guardLine, int cloneLine, int queryLine);
};

}  // namespace tonalink
