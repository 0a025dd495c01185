/*
 * Checks what a handler can read from a CDMusicException built from a member function text, a
 * result code and a line number. The first tests compare the whole formatted message, then the
 * shorter error text and the name and description lookups. The last ones cover input longer than
 * the fixed fields, and the helpers that throw from flags or from an HRESULT. No fake platform is
 * installed here, since exceptions are built and thrown directly.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "audio/tonalink/tonalink.h"

namespace {

using tonalink::CDMusicException;

TEST(DMusicException, MissingResourceShowsFourLinesWithTheUndeterminedError) {
    CDMusicException e("CDLSLoader::LoadSegmentFromResource()", tonalink::E_FAIL, 296);
    // The match is exact, so the space before the line breaks after the code and the member
    // function counts too.
    EXPECT_STREQ(e.GetFormattedMessage(),
                 "Error code: 0x80004005 \n"
                 "E_FAIL: An undetermined error occurred\n"
                 "Member function: CDLSLoader::LoadSegmentFromResource() \n"
                 "Line: 296");
}

TEST(DMusicException, FailedPreconditionShowsAllOnesAndTheLongText) {
    CDMusicException e("CPerformance::StopAll()", tonalink::DM_FAILED, 195);
    EXPECT_STREQ(e.GetFormattedMessage(),
                 "Error code: 0xffffffff \n"
                 "DM_FAILED:: There has been an error during the \n"
                 "object initialization sequence.\n"
                 "There is an internal member variable,\n"
                 "such as an interface pointer, that it is not assigned\n"
                 "Member function: CPerformance::StopAll() \n"
                 "Line: 195");
}

TEST(DMusicException, ErrorTextNamesAndDescribesTheCode) {
    struct Case {
        tonalink::HRESULT code;
        const char* text;
    };
    // The middle code stands for one without a table entry: both lookups fall back, and the joined
    // text becomes "Unknown: n/a".
    const Case cases[] = {
        {tonalink::E_FAIL, "E_FAIL: An undetermined error occurred"},
        {static_cast<tonalink::HRESULT>(0x8123ABCDu), "Unknown: n/a"},
        {tonalink::E_NOTIMPL, "E_NOTIMPL: The function called is not supported at this time"},
    };
    for (const Case& c : cases) {
        CDMusicException e("X::Y()", c.code, 1);
        EXPECT_STREQ(e.GetErrorText(), c.text);
    }
    // A backend's usual failures have names of their own.
    for (tonalink::HRESULT code : {tonalink::REGDB_E_CLASSNOTREG, tonalink::DSERR_NODRIVER,
                                   tonalink::DMUS_E_LOADER_FAILEDOPEN, tonalink::DMUS_E_AUDIOPATH_NOBUFFER}) {
        EXPECT_STRNE(tonalink::ErrorName(code), "Unknown");
        EXPECT_STRNE(tonalink::ErrorDescription(code), "n/a");
    }
    // A second name of a code does not replace its first.
    EXPECT_STREQ(tonalink::ErrorName(tonalink::DSERR_GENERIC), "E_FAIL");
}

TEST(DMusicException, TextsTooLongForTheirFieldsAreCutAndTerminated) {
    const std::string longText(400, 'x');
    CDMusicException e(longText.c_str(), tonalink::E_FAIL, 7);
    EXPECT_EQ(std::strlen(e.m_memberFunction), sizeof e.m_memberFunction - 1);
    // The cut member function must still leave room for the line number, which comes last and
    // would be the first part lost.
    const std::string message = e.GetFormattedMessage();
    EXPECT_LT(message.size(), sizeof e.m_message);
    EXPECT_NE(message.find("\nLine: 7"), std::string::npos);
}

TEST(DMusicException, ThrowHelpersThrowOnlyOnFailure) {
    EXPECT_NO_THROW(tonalink::ThrowIfAny("A::B()", 10, false, false, false));
    // S_FALSE is 1, a success code, so the helper must test for failure and not for a difference
    // from S_OK.
    EXPECT_NO_THROW(tonalink::ThrowIfFailed("A::B()", 11, tonalink::S_FALSE));
    try {
        tonalink::ThrowIfAny("A::B()", 10, false, false, true);
        // Reached only if the helper returned; without it a missing throw would pass unnoticed.
        ADD_FAILURE();
    } catch (const CDMusicException& e) {
        EXPECT_EQ(e.m_hrCode, tonalink::DM_FAILED);
        EXPECT_EQ(e.m_line, 10);
    }
    try {
        tonalink::ThrowIfFailed("A::B()", 11, tonalink::DSERR_NODRIVER);
        ADD_FAILURE();
    } catch (const CDMusicException& e) {
        EXPECT_EQ(e.m_hrCode, tonalink::DSERR_NODRIVER);
        EXPECT_EQ(e.m_line, 11);
        EXPECT_STREQ(e.m_memberFunction, "A::B()");
    }
}

}  // namespace
