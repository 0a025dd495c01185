/*
 * Sets up a soundscape for scene tests and lets them check what it asked of the audio platform.
 * The constructor installs the fake and adds its resources before the soundscape is initialized,
 * then clears the call log, so Calls starts with what the test itself triggers. The slot accessors
 * turn the soundscape's current object pointers into the fake's names, which a test can use in the
 * patterns it passes to Calls.
 */
#pragma once
// A real soundscape over the recording fake of the audio platform, with every sound resource
// present, and the names under which the fake logs each slot's objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundscape.h"
#include "audio/tonalink_fake/fake_platform.h"
#include "platform/resource_ids.h"

namespace scene_test {

struct SoundWorld {
    tonalink_fake::FakePlatform fake;
    std::unique_ptr<CSoundscape> scape;

    SoundWorld() {
        fake.Install();
        const std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        for (int id : {122, 123, 126, 135, 179}) {
            fake.AddResource("SOUNDS", id, wave);
        }
        fake.AddResource("MIDI", kMusicIsland, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
        scape = std::make_unique<CSoundscape>();
        scape->Initialize(nullptr);
        fake.ClearCalls();
    }
    // Members are destroyed in reverse order, so scape would go before fake anyway; the explicit
    // reset keeps that order even if the declarations are rearranged.
    ~SoundWorld() { scape.reset(); }

    [[nodiscard]] std::string Segment(int slot) const { return fake.NameOf(Unknown(scape->m_slots[slot].m_pSegment)); }
    [[nodiscard]] std::string Path(int slot) const {
        return fake.NameOf(Unknown(scape->m_slots[slot].m_audioPath.m_pPath));
    }
    [[nodiscard]] std::string Buffer(int slot) const {
        return fake.NameOf(Unknown(scape->m_slots[slot].m_buffer.m_p3DBuffer));
    }
    [[nodiscard]] std::string Listener(int slot) const {
        return fake.NameOf(Unknown(scape->m_slots[slot].m_listener.m_pListener));
    }
    [[nodiscard]] std::string Effects() const { return fake.NameOf(Unknown(scape->m_effects.m_pPerformance)); }
    [[nodiscard]] std::string Ambience() const { return fake.NameOf(Unknown(scape->m_ambience.m_pPerformance)); }

    // Calls matching the pattern since the last ClearCalls.
    [[nodiscard]] std::vector<std::string> Calls(const std::string& pattern) const {
        return fake.CallsMatching(pattern);
    }

    // The implicit upcast compiles only if T derives from IUnknown, and a null pointer stays null.
    template <typename T>
    static const tonalink::IUnknown* Unknown(T* object) {
        return object;
    }
};

}  // namespace scene_test
