// Every public header of platform/ in one translation unit (the list is written by the build
// from the folder's listing): two headers that named one constant each would not compile here.

#include <gtest/gtest.h>

#include "every_platform_header.h"

namespace {

TEST(PlatformHeaders, CompileTogetherAndShareTheStyleBits) {
    // The About box's template style and the frame's overlapped window, from bits of both headers.
    using namespace platform;
    EXPECT_EQ(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT, 0x80C808C0u);
    EXPECT_EQ(WS_OVERLAPPEDWINDOW, 0x00CF0000u);
}

}  // namespace
