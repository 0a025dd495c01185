// With no usable sound output the DirectMusic object cannot start: the library reports the
// missing driver, which the main window turns into its two message boxes.

#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_openal/install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(NoAudioDevice, StartUpFailsWithNoDriverAtTheOutput) {
    // A driver list with no usable driver: OpenAL Soft opens no device.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    tonalink_openal::InstallPlatform();
    tonalink::CDirectMusic music;
    try {
        music.Initialize(nullptr, nullptr);
        FAIL() << "an output opened";
    } catch (tonalink::CDMusicException& e) {
        EXPECT_EQ(e.m_hrCode, tonalink::DSERR_NODRIVER);
        EXPECT_EQ(e.m_line, 142);
        EXPECT_NE(std::strstr(e.GetFormattedMessage(), "DSERR_NODRIVER"), nullptr) << e.GetFormattedMessage();
    }
}

}  // namespace
