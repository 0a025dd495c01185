#pragma once
// A fake platform with library objects brought as far as a test needs: DirectMusic and the
// loader created, one 3D performance, a 3D segment with its path, loaded and downloaded.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_fake/fake_platform.h"

namespace tonalink_test {

// A resource of the fake module that the loader can turn into a segment.
inline std::vector<std::uint8_t> SomeBytes() { return {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}; }

// Checks the three things every throw site fixes.
#define EXPECT_DM_THROW(statement, text, code, line)          \
    do {                                                      \
        try {                                                 \
            statement;                                        \
            ADD_FAILURE() << "no exception from " #statement; \
        } catch (const tonalink::CDMusicException& caught) {  \
            EXPECT_STREQ(caught.m_memberFunction, text);      \
            EXPECT_EQ(caught.m_hrCode, code);                 \
            EXPECT_EQ(caught.m_line, line);                   \
        }                                                     \
    } while (false)

// The objects of one test; the fake outlives them all, so its leak check runs last.
struct LibraryWorld {
    tonalink_fake::FakePlatform fake;
    struct Objects {
        tonalink::CDirectMusic music;
        tonalink::CDLSLoader loader;
        tonalink::CAPathPerformance performance;
        tonalink::C3DSegment segment;
    };
    std::unique_ptr<Objects> objects;

    LibraryWorld() {
        fake.Install();
        fake.AddResource("SOUNDS", 123, SomeBytes());
        objects = std::make_unique<Objects>();
    }
    ~LibraryWorld() {
        objects.reset();
        EXPECT_TRUE(fake.Leaks().empty()) << ::testing::PrintToString(fake.Leaks());
        EXPECT_TRUE(fake.Misuse().empty()) << ::testing::PrintToString(fake.Misuse());
    }

    tonalink::CDirectMusic& Music() { return objects->music; }
    tonalink::CDLSLoader& Loader() { return objects->loader; }
    tonalink::CAPathPerformance& Performance() { return objects->performance; }
    tonalink::C3DSegment& Segment() { return objects->segment; }

    // Each stage includes the ones before it.
    void CreateMusic() { Music().Initialize(nullptr, nullptr); }
    void CreateLoader() {
        CreateMusic();
        Loader().Initialize();
    }
    void CreatePerformance() {
        CreateLoader();
        Performance().Initialize(Music(), nullptr, nullptr, tonalink::DMUS_APATH_DYNAMIC_3D, 64, 0, nullptr);
    }
    void CreatePath() {
        CreatePerformance();
        Segment().Initialize(Performance(), tonalink::DMUS_APATH_DYNAMIC_3D, 64);
    }
    void LoadSegment() {
        CreatePath();
        Loader().LoadSegmentFromResource(tonalink::MakeIntResource(123), "SOUNDS", Segment(), 0);
        Segment().Download(Performance());
    }
    void PlaySegment() {
        LoadSegment();
        Performance().PlaySegment(Segment(), tonalink::DMUS_SEGF_SECONDARY, 0);
    }
};

}  // namespace tonalink_test
