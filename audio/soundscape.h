#pragma once
// CSoundscape: the program's one point of contact with the tonalink library. It owns the
// DirectMusic objects, two performances and six sound slots, and stores the camera's listener.
//
// Slots: 0, 1 seagull cries; 2 the raft's loop (effects performance); 3 the sky's ambience;
// 4 the waves; 5 the music (ambience performance). Volumes in hundredths of a decibel.

#include "platform/types.h"
#include "audio/tonalink/tonalink.h"

class CSoundscape {
public:
    static constexpr int kSlotCount = 6;

    CSoundscape();
    ~CSoundscape();
    CSoundscape(const CSoundscape&) = delete;
    CSoundscape& operator=(const CSoundscape&) = delete;

    // Creates the audio objects and loads every sound; throws tonalink::CDMusicException.
    bool Initialize(HWND window);
    bool LoadSounds();

    // Slot operations: a slot of 6 or more is refused (false) without any library call.
    bool Play(int slot, DWORD flags, bool onEffects);
    bool Stop(int slot, bool onEffects);
    bool SetVolume(int slot, long volume);
    bool SetRepeats(int slot, DWORD repeats);
    bool SetSourcePosition(int slot, float x, float y, float z);
    bool SetMinDistance(int slot, float distance);
    bool UpdateListener(int slot);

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
