#pragma once
// SoundWorld: a real soundscape over the recording fake of the audio platform, with every
// sound resource present, and the names under which the fake logs each slot's objects, learnt
// through the soundscape's own slot operations once it is set up.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundscape.h"
#include "audio/tonalink_fake/fake_platform.h"
#include "platform/resource_ids.h"
#include "render/vector.h"

namespace scene_test {

struct SoundWorld {
    // The names the fake gave one slot's objects.
    struct SlotNames {
        std::string performance, segment, path, buffer, listener;
    };

    tonalink_fake::FakePlatform fake;
    std::unique_ptr<CSoundscape> scape;
    SlotNames slots[CSoundscape::kSlotCount];

    SoundWorld() {
        fake.Install();
        const std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        for (int id : {kSoundRaftLoop, kSoundGullCryLong, kSoundGullCryLaugh, kSoundSkyAmbience, kSoundBreakingWave}) {
            fake.AddResource("SOUNDS", id, wave);
        }
        fake.AddResource("MIDI", kMusicIsland, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
        scape = std::make_unique<CSoundscape>();
        scape->Initialize(nullptr);
        for (int slot = 0; slot < CSoundscape::kSlotCount; ++slot) Learn(slot);
        fake.ClearCalls();
    }
    ~SoundWorld() { scape.reset(); }

    [[nodiscard]] std::string Segment(int slot) const { return slots[slot].segment; }
    [[nodiscard]] std::string Path(int slot) const { return slots[slot].path; }
    [[nodiscard]] std::string Buffer(int slot) const { return slots[slot].buffer; }
    [[nodiscard]] std::string Listener(int slot) const { return slots[slot].listener; }
    [[nodiscard]] std::string Effects() const { return slots[static_cast<int>(SoundSlot::GullCry)].performance; }
    [[nodiscard]] std::string Ambience() const { return slots[static_cast<int>(SoundSlot::Sky)].performance; }

    // Calls matching the pattern since the last ClearCalls.
    [[nodiscard]] std::vector<std::string> Calls(const std::string& pattern) const {
        return fake.CallsMatching(pattern);
    }

    // Where the gulls' cries were placed since the last ClearCalls, on either cry slot, in order:
    // "Buffer0.SetPosition(x, y, z, 0)".
    [[nodiscard]] std::vector<CVector> CryPlacements() const {
        std::vector<CVector> placed;
        for (const std::string& call : fake.Calls()) {
            for (int slot : {static_cast<int>(SoundSlot::GullCry), static_cast<int>(SoundSlot::GullLaugh)}) {
                if (call.rfind(Buffer(slot) + ".SetPosition(", 0) != 0) continue;
                CVector at;
                float apply = -1;
                const int read =
                    std::sscanf(call.c_str() + call.find('(') + 1, "%f, %f, %f, %f", &at.x, &at.y, &at.z, &apply);
                EXPECT_EQ(read, 4) << call;
                EXPECT_EQ(apply, 0) << call << ": placed at once";
                placed.push_back(at);
            }
        }
        return placed;
    }

    // How often the slot was played and stopped since the last ClearCalls.
    [[nodiscard]] std::size_t Plays(int slot) const { return Calls("*.PlaySegmentEx(" + Segment(slot) + ",*").size(); }
    [[nodiscard]] std::size_t Stops(int slot) const { return Calls("*.StopEx(" + Segment(slot) + ",*").size(); }

private:
    // Plays, stops and places the slot once and reads its objects' names off the calls:
    // "Performance2.PlaySegmentEx(Segment4, null, null, 128, 0, &out, null, Path4)",
    // "Buffer4.SetPosition(0, 0, 0, 0)", "Listener2.SetPosition(0, 0, 0, 0)".
    void Learn(int slot) {
        const auto index = static_cast<SoundSlot>(slot);
        SlotNames& names = slots[slot];
        fake.ClearCalls();
        scape->Play(index, kPlaySecondary);
        scape->Stop(index);
        const std::string play = fake.CallsMatching("*.PlaySegmentEx(*").at(0);
        names.performance = Before(play, ".");
        names.segment = Between(play, "PlaySegmentEx(", ",");
        names.path = Between(play, "null, ", ")", play.rfind("null, "));
        fake.ClearCalls();
        scape->SetSourcePosition(index, 0, 0, 0);
        names.buffer = Before(fake.Calls().at(0), ".");
        fake.ClearCalls();
        scape->UpdateListener(index);
        names.listener = Before(fake.Calls().at(0), ".");
    }
    static std::string Before(const std::string& text, const std::string& end) {
        return text.substr(0, text.find(end));
    }
    static std::string Between(const std::string& text, const std::string& start, const std::string& end,
                               std::size_t from = 0) {
        const std::size_t begin = text.find(start, from) + start.size();
        return text.substr(begin, text.find(end, begin) - begin);
    }
};

}  // namespace scene_test
