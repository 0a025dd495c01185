#pragma once
// CSoundscape: the program's one point of contact with the tonalink library. It owns the
// DirectMusic objects, two performances and six sound slots, and stores the camera's listener.
// Volumes in hundredths of a decibel.

#include "audio/tonalink/tonalink.h"
#include "platform/types.h"

// The six sound slots. The gulls' cries and the raft's loop play on the effects performance,
// the others on the ambience performance (each slot's source says which). A new slot comes
// last.
enum class SoundSlot : int {
    GullCry,    // the long cry
    GullLaugh,  // the laughing cry; a gull picks one of the two at random
    Raft,       // the raft's endless loop, placed at its flag; carries the listener updates
    Sky,        // the sky's endless ambience, no position
    Waves,      // the breaking wave, once per tide
    Music,      // the music, a control segment
};

// Segment flags for Play: every sound mixes with whatever else plays; the music is a control
// segment.
inline constexpr DWORD kPlaySecondary = tonalink::DMUS_SEGF_SECONDARY;
inline constexpr DWORD kPlayControl = tonalink::DMUS_SEGF_CONTROL;
// The repeat count for SetRepeats that loops a slot until it is stopped.
inline constexpr DWORD kRepeatForever = tonalink::DMUS_SEG_REPEAT_INFINITE;

class CSoundscape {
public:
    static constexpr int kSlotCount = 6;

    CSoundscape();
    ~CSoundscape();
    CSoundscape(const CSoundscape&) = delete;
    CSoundscape& operator=(const CSoundscape&) = delete;

    // Creates the audio objects and loads every sound; throws tonalink::CDMusicException.
    bool Initialize(HWND window);
    // Tells the audio platform which sounds Initialize will load, so that it may begin to decode
    // them while the rest of the program starts. Nothing is loaded or played.
    static void PrepareSounds();
    bool LoadSounds();

    // Slot operations: a slot of 6 or more is refused (false) without any library call. Play
    // and Stop act on the performance the slot was created on.
    bool Play(SoundSlot slot, DWORD flags);
    bool Stop(SoundSlot slot);
    bool SetVolume(SoundSlot slot, long volume);
    bool SetRepeats(SoundSlot slot, DWORD repeats);
    bool SetSourcePosition(SoundSlot slot, float x, float y, float z);
    bool SetMinDistance(SoundSlot slot, float distance);
    bool UpdateListener(SoundSlot slot);

    // The camera's listener, stored here and copied into a slot's listener by UpdateListener.
    bool SetListenerPosition(float x, float y, float z);
    bool SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ);
    const float* GetListenerPosition() const { return m_listenerPosition; }

    tonalink::CDirectMusic m_directMusic;
    tonalink::CDLSLoader m_loader;
    tonalink::CAPathPerformance m_effects;
    tonalink::CAPathPerformance m_ambience;
    tonalink::C3DSegment m_slots[kSlotCount];
    float m_listenerPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_listenerFront[3] = {0.0f, 0.0f, 0.0f};
    float m_listenerTop[3] = {0.0f, 1.0f, 0.0f};
    int m_bInitialized = 0;
};
