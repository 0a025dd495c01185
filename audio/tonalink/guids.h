#pragma once
// The identifiers tonalink passes to its platform: classes to create, interfaces to ask for,
// parameters to set and well-known objects. The values are our own; they only have to be
// fixed and unique so that the library and every backend agree on them.

#include "audio/tonalink/com_types.h"

namespace tonalink {

namespace detail {
// Every identifier of ours shares one prefix and differs in its last byte.
constexpr GUID MakeId(std::uint8_t kind, std::uint8_t n) {
    return GUID{0x70a1c2e5u, 0x4d1au, 0x4c0bu, {0x9a, 0x61, 0x5e, 0x1d, 0x00, 0x00, kind, n}};
}
}  // namespace detail

// Classes.
inline constexpr CLSID CLSID_DirectMusic = detail::MakeId(1, 1);
inline constexpr CLSID CLSID_DirectMusicLoader = detail::MakeId(1, 2);
inline constexpr CLSID CLSID_DirectMusicPerformance = detail::MakeId(1, 3);
inline constexpr CLSID CLSID_DirectMusicSegment = detail::MakeId(1, 4);
inline constexpr CLSID CLSID_DirectMusicCollection = detail::MakeId(1, 5);

// Interfaces.
inline constexpr IID IID_IUnknown = detail::MakeId(2, 0);
inline constexpr IID IID_IDirectMusic8 = detail::MakeId(2, 1);
inline constexpr IID IID_IDirectMusicLoader8 = detail::MakeId(2, 2);
inline constexpr IID IID_IDirectMusicPerformance8 = detail::MakeId(2, 3);
inline constexpr IID IID_IDirectMusicSegment = detail::MakeId(2, 4);
inline constexpr IID IID_IDirectMusicSegment8 = detail::MakeId(2, 5);
inline constexpr IID IID_IDirectMusicSegmentState = detail::MakeId(2, 6);
inline constexpr IID IID_IDirectMusicSegmentState8 = detail::MakeId(2, 7);
inline constexpr IID IID_IDirectMusicAudioPath8 = detail::MakeId(2, 8);
inline constexpr IID IID_IDirectSound3DBuffer = detail::MakeId(2, 9);
inline constexpr IID IID_IDirectSound3DListener = detail::MakeId(2, 10);
inline constexpr IID IID_IDirectMusicGraph = detail::MakeId(2, 11);
inline constexpr IID IID_IDirectMusicCollection = detail::MakeId(2, 12);
inline constexpr IID IID_IDirectMusicPort8 = detail::MakeId(2, 13);
inline constexpr IID IID_IDirectMusicInstrument = detail::MakeId(2, 14);
inline constexpr IID IID_IDirectMusicDownloadedInstrument = detail::MakeId(2, 15);
inline constexpr IID IID_IDirectSound = detail::MakeId(2, 16);

// Parameters.
inline constexpr GUID GUID_PerfMasterVolume = detail::MakeId(3, 1);        // long, hundredths of a decibel
inline constexpr GUID GUID_PerfMasterTempo = detail::MakeId(3, 2);         // float factor
inline constexpr GUID GUID_StandardMIDIFile = detail::MakeId(3, 3);        // no data: the segment is a MIDI file
inline constexpr GUID GUID_ConnectToDLSCollection = detail::MakeId(3, 4);  // IDirectMusicCollection*

// Objects and object groups.
inline constexpr GUID GUID_NULL{};
inline constexpr GUID GUID_DirectMusicAllTypes = detail::MakeId(4, 1);
inline constexpr GUID GUID_DefaultGMCollection = detail::MakeId(4, 2);

}  // namespace tonalink
