/*
 * Plays the program's sounds through two performances, one for effects placed in 3D and one for
 * ambience. A single table decides which resource fills a slot, which performance the slot is
 * created on, downloaded to and played on, and the order of loading. Initialize must succeed
 * before a slot is used. The listener setters merely store the camera's values; UpdateListener
 * then sends them out through a slot. Library failures arrive as exceptions, while a false result
 * means a slot out of range.
 */
#include "audio/soundscape.h"

#include <iterator>

#include "platform/resource_ids.h"

namespace {

constexpr long kMasterVolume = 1000;  // hundredths of a decibel: +10 dB on both performances
constexpr DWORD kPChannels = 64;

// Each slot, declared once, in loading order (the music is loaded before the waves): what
// fills it, and whether it plays on the effects performance, placed in 3D, or on the ambience
// performance, without a position.
struct SlotSource {
    SoundSlot slot;
    const char* type;
    int id;
    BOOL isMidiFile;
    bool effect;
};
constexpr SlotSource kLoadOrder[] = {
    {SoundSlot::GullCry, "SOUNDS", kSoundGullCryLong, 0, true},
    {SoundSlot::GullLaugh, "SOUNDS", kSoundGullCryLaugh, 0, true},
    {SoundSlot::Raft, "SOUNDS", kSoundRaftLoop, 0, true},
    {SoundSlot::Sky, "SOUNDS", kSoundSkyAmbience, 0, false},
    {SoundSlot::Music, "MIDI", kMusicIsland, 1, false},
    {SoundSlot::Waves, "SOUNDS", kSoundBreakingWave, 0, false},
};

constexpr int Index(SoundSlot slot) { return static_cast<int>(slot); }
constexpr bool IsSlot(SoundSlot slot) { return Index(slot) >= 0 && Index(slot) < CSoundscape::kSlotCount; }
// Looks the slot up in the table: Raft is 2 and gives true, Music is 5 and gives false. The final
// false is for a number without a row, which EachSlotOnce rules out for 0 to 5.
constexpr bool OnEffects(int slot) {
    for (const SlotSource& source : kLoadOrder)
        if (Index(source.slot) == slot) return source.effect;
    return false;
}

// Every slot is filled, once.
constexpr bool EachSlotOnce() {
    // The size test alone would pass a table that lists Raft twice and omits Sky: it still has six
    // rows, but slot 2 then counts two sources and the static_assert stops the build.
    if (std::size(kLoadOrder) != CSoundscape::kSlotCount) return false;
    for (int slot = 0; slot < CSoundscape::kSlotCount; ++slot) {
        int sources = 0;
        for (const SlotSource& source : kLoadOrder) sources += Index(source.slot) == slot ? 1 : 0;
        if (sources != 1) return false;
    }
    return true;
}
static_assert(EachSlotOnce());

}  // namespace

CSoundscape::CSoundscape() = default;

CSoundscape::~CSoundscape() {
    // The flag is set as Initialize's last step, so a startup that threw skips the stopping. After
    // this body the members are destroyed in reverse order of declaration: the slots, the
    // performances, the loader, then the engine object.
    if (m_bInitialized != 1) return;
    // Shutting down: a performance that will not stop is released all the same, and the
    // second one is still asked to stop.
    try {
        m_effects.StopAll();
    } catch (const tonalink::CDMusicException&) {
    }
    try {
        m_ambience.StopAll();
    } catch (const tonalink::CDMusicException&) {
    }
}

bool CSoundscape::Initialize(HWND window) {
    using namespace tonalink;
    // The engine object comes first because both performances refuse to start without it.
    m_directMusic.Initialize(window, nullptr);
    m_loader.Initialize();
    m_effects.Initialize(m_directMusic, nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, kPChannels, 0, nullptr);
    m_ambience.Initialize(m_directMusic, nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, kPChannels, 0, nullptr);
    m_effects.SetMasterVolume(kMasterVolume);
    m_ambience.SetMasterVolume(kMasterVolume);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_slots[slot].Initialize(OnEffects(slot) ? m_effects : m_ambience, DMUS_APATH_DYNAMIC_3D, kPChannels);
    }
    // The ambient slots have no position: without 3D processing they sound at their own volume
    // wherever the listener is, instead of fading with its distance from the origin (some 35 dB
    // down at the start view).
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!OnEffects(slot)) m_slots[slot].m_buffer.SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
    }
    // Segments are downloaded to a performance, so both must be running before this.
    LoadSounds();
    m_bInitialized = 1;
    return true;
}

// Walks the same table with the same ids and types as LoadSounds, so a sound added there is
// announced here too.
void CSoundscape::PrepareSounds() {
    for (const SlotSource& source : kLoadOrder) {
        tonalink::PrepareResource(nullptr,
                                  tonalink::FindResourceA(nullptr, tonalink::MakeIntResource(source.id), source.type));
    }
}

bool CSoundscape::LoadSounds() {
    for (const SlotSource& source : kLoadOrder) {
        const int slot = Index(source.slot);
        tonalink::C3DSegment& segment = m_slots[slot];
        m_loader.LoadSegmentFromResource(tonalink::MakeIntResource(source.id), source.type, segment, source.isMidiFile);
        segment.Download(OnEffects(slot) ? m_effects : m_ambience);
    }
    return true;
}

// True says that the slot was in range; a failure to play it is thrown.
bool CSoundscape::Play(SoundSlot slot, DWORD flags) {
    if (!IsSlot(slot)) return false;
    const int index = Index(slot);
    (OnEffects(index) ? m_effects : m_ambience).PlaySegment(m_slots[index], flags, 0);
    return true;
}

bool CSoundscape::Stop(SoundSlot slot) {
    if (!IsSlot(slot)) return false;
    const int index = Index(slot);
    (OnEffects(index) ? m_effects : m_ambience).Stop(m_slots[index], 0, 0);
    return true;
}

bool CSoundscape::SetVolume(SoundSlot slot, long volume) {
    if (!IsSlot(slot)) return false;
    m_slots[Index(slot)].SetVolume(volume, 0);
    return true;
}

bool CSoundscape::SetRepeats(SoundSlot slot, DWORD repeats) {
    if (!IsSlot(slot)) return false;
    m_slots[Index(slot)].SetRepeats(repeats);
    return true;
}

// Matters for the effects slots: Initialize turns 3D processing off for the ambient ones, so a
// position given to them is not heard.
bool CSoundscape::SetSourcePosition(SoundSlot slot, float x, float y, float z) {
    if (!IsSlot(slot)) return false;
    m_slots[Index(slot)].m_buffer.SetPosition(x, y, z, tonalink::DS3D_IMMEDIATE);
    return true;
}

// Within this distance the sound gets no louder; beyond it, at the default rolloff, it loses about
// 6 dB per doubling. With 10, a source 20 away is 6 dB down and one 40 away 12 dB.
bool CSoundscape::SetMinDistance(SoundSlot slot, float distance) {
    if (!IsSlot(slot)) return false;
    m_slots[Index(slot)].m_buffer.SetMinDistance(distance, tonalink::DS3D_IMMEDIATE);
    return true;
}

// Call it after the two listener setters, whose values stay unheard until then. The stored front
// vector starts as zero, so an orientation must be set before the first update.
bool CSoundscape::UpdateListener(SoundSlot slot) {
    if (!IsSlot(slot)) return false;
    tonalink::C3DListener& listener = m_slots[Index(slot)].m_listener;
    listener.SetListenerPosition(m_listenerPosition[0], m_listenerPosition[1], m_listenerPosition[2],
                                 tonalink::DS3D_IMMEDIATE);
    listener.SetOrientation(m_listenerFront[0], m_listenerFront[1], m_listenerFront[2], m_listenerTop[0],
                            m_listenerTop[1], m_listenerTop[2], tonalink::DS3D_IMMEDIATE);
    return true;
}

bool CSoundscape::SetListenerPosition(float x, float y, float z) {
    m_listenerPosition[0] = x;
    m_listenerPosition[1] = y;
    m_listenerPosition[2] = z;
    return true;
}

bool CSoundscape::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) {
    m_listenerFront[0] = frontX;
    m_listenerFront[1] = frontY;
    m_listenerFront[2] = frontZ;
    m_listenerTop[0] = topX;
    m_listenerTop[1] = topY;
    m_listenerTop[2] = topZ;
    return true;
}
