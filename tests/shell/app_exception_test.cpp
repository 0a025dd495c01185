// The error texts, the message format, the message cut to a caller's buffer, and the variable
// parts of every message shown without control characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/app_exception.h"
#include "platform/message_box.h"

namespace {

// The array index is the error code, so the texts must stay in the numeric order of the codes, and
// the loop bound must match their number.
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

// Codes 0 to 6 have texts, so 7 is the first value past the table and would expose a bound that is
// off by one.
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
    // The size includes the terminating null, so a buffer of n holds n - 1 characters: size 1
    // leaves an empty string, size 7 leaves "Error:", a size equal to the text's length loses its
    // last character, and one more is the smallest that fits it whole.
    const Case cases[] = {
        {1, ""},
        {7, text.substr(0, 6)},
        {text.size(), text.substr(0, text.size() - 1)},
        {text.size() + 1, text},
        {text.size() + 50, text},
    };
    for (const Case& c : cases) {
        // The buffer is filled with '#' and is eight longer than the size passed on. A terminator
        // written one place too far would replace the first guard byte and fail the substr check
        // below.
        std::string buffer(c.size + 8, '#');  // guard bytes after the buffer
        UINT help = 77;
        EXPECT_EQ(e.GetErrorMessage(buffer.data(), static_cast<UINT>(c.size), &help), 1);
        EXPECT_STREQ(buffer.c_str(), c.expected.c_str()) << c.size;
        EXPECT_EQ(buffer.substr(c.size), std::string(8, '#')) << "wrote past a buffer of " << c.size;
        EXPECT_EQ(help, 77u) << "the help context is left alone";
    }
    // With no buffer and size 0 the call must still report success, and writing even a terminator
    // would go through a null pointer.
    EXPECT_EQ(e.GetErrorMessage(nullptr, 0), 1);
}

TEST(AppException, ReportErrorShowsTheMessage) {
    // The exception is created with new because it is released through Delete(), after which e
    // must not be used.
    auto* e = new CAppException(ERR_ENUM_DISPLAY_SETTINGS, "CMainWin::SetFullScreen", 285);
    testing::internal::CaptureStderr();
    e->ReportError(0, 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    e->Delete();
    // The reported text is the message plus a newline, which Message() itself does not add.
    EXPECT_EQ(shown, "Error: Could Not Enum Display Settings in method: CMainWin::SetFullScreen line: 285\n");
}

// A control character becomes one question mark however many bytes encode it, so C2 9B gives one.
// Malformed UTF-8 gives one per byte: the truncated E2 82 gives two and F4 90 80 80 gives four.
TEST(Printable, ControlCharactersShownAsQuestionMarks) {
    struct Case {
        std::string text;
        // Keeps '\n' when set; a carriage return is still replaced.
        bool keepLineBreaks;
        std::string shown;
    };
    // Some literals are split because a \x escape takes in each hex digit that follows: "\x7fb"
    // would be read as one escape, not DEL and then 'b'. The text with an embedded null gives its
    // length explicitly, since construction from a plain literal would stop at the null.
    const Case cases[] = {
        {"/usr/games/palmcrest", false, "/usr/games/palmcrest"},
        {"pal\x1b[31mcrest\a", false, "pal?[31mcrest?"},  // ESC, BEL
        {"\x1b]2;owned\x07", false, "?]2;owned?"},        // a title-setting sequence
        {"a\x7f"
         "b",
         false, "a?b"},  // DEL
        {"a\x9b"
         "31m",
         false, "a?31m"},  // a lone C1 byte: CSI in 8 bits
        {"a\xc2\x9b"
         "31m",
         false, "a?31m"},                     // CSI as UTF-8 (U+009B)
        {"a\xc2\x80\xc2\x9f", false, "a??"},  // the first and last C1
        {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\xb4", false,
         "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\xb4"},  // kept
        {"\xc0\xafx", false, "??x"},                       // overlong '/'
        {"\xed\xa0\x80", false, "???"},                    // a surrogate
        {"\xe2\x82", false, "??"},                         // cut short
        {"\xf4\x90\x80\x80", false, "????"},               // beyond U+10FFFF
        {"one\ntwo\tthree\r", false, "one?two?three?"},
        {"one\ntwo\r", true, "one\ntwo?"},
        {std::string("a\0b", 3), false, "a?b"},
        {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Printable(c.text, c.keepLineBreaks), c.shown) << c.text;
}

}  // namespace
