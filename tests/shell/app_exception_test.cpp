// The error texts, the message format, and the message cut to a caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/app_exception.h"

namespace {

TEST(AppException, TextOfEveryCode) {
    const char* expected[] = {
        "Could Not Enum Display Settings", "Display Mode Not Compatible", "ChoosePixelFormat failed",
        "SetPixelFormat failed",           "LoadImageResource failed",    "Bit depth format not supported",
        "OpenGL initialization failed",
    };
    for (int code = 0; code < 7; ++code) {
        CAppException e(code, "C::M", 1);
        EXPECT_EQ(e.m_strError, expected[code]) << code;
        EXPECT_EQ(e.m_nCode, code);
    }
}

TEST(AppException, MessageFormat) {
    CAppException e(ERR_SET_PIXEL_FORMAT, "COpenGL::SetupPixelFormat", 90);
    EXPECT_EQ(e.Message(), "Error: SetPixelFormat failed in method: COpenGL::SetupPixelFormat line: 90");
    CAppException full(ERR_DISPLAY_MODE, "CMainWin::SetFullScreen", 299);
    EXPECT_EQ(full.Message(), "Error: Display Mode Not Compatible in method: CMainWin::SetFullScreen line: 299");
}

TEST(AppException, CodeOutsideTheTableStillReports) {
    CAppException e(7, "C::M", 3);
    EXPECT_EQ(e.Message(), "Error: Unknown error in method: C::M line: 3");
}

TEST(AppException, GetErrorMessageCutsToTheBuffer) {
    CAppException e(ERR_OPENGL_INIT, "COpenGL::InitializeOpenGL", 25);
    const std::string text = e.Message();
    struct Case {
        std::size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {1, ""},
        {7, text.substr(0, 6)},
        {text.size(), text.substr(0, text.size() - 1)},
        {text.size() + 1, text},
        {text.size() + 50, text},
    };
    for (const Case& c : cases) {
        std::string buffer(c.size + 8, '#');  // guard bytes after the buffer
        UINT help = 77;
        EXPECT_EQ(e.GetErrorMessage(buffer.data(), static_cast<UINT>(c.size), &help), 1);
        EXPECT_STREQ(buffer.c_str(), c.expected.c_str()) << c.size;
        EXPECT_EQ(buffer.substr(c.size), std::string(8, '#')) << "wrote past a buffer of " << c.size;
        EXPECT_EQ(help, 77u) << "the help context is left alone";
    }
    EXPECT_EQ(e.GetErrorMessage(nullptr, 0), 1);
}

TEST(AppException, ReportErrorShowsTheMessage) {
    auto* e = new CAppException(ERR_ENUM_DISPLAY_SETTINGS, "CMainWin::SetFullScreen", 285);
    testing::internal::CaptureStderr();
    e->ReportError(0, 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    e->Delete();
    EXPECT_EQ(shown, "Error: Could Not Enum Display Settings in method: CMainWin::SetFullScreen line: 285\n");
}

}  // namespace
