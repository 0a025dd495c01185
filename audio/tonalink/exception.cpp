/*
 * Raises failed results as CDMusicException and builds their text. The two throw helpers record
 * function, line and code; the text is formatted only when a getter is called, into buffers inside
 * the exception, so returned pointers last only as long as that object.
 */
#include "audio/tonalink/exception.h"

#include <cstdio>
#include <cstring>

#include "audio/tonalink/error_text.h"

namespace tonalink {
namespace {

constexpr const char* kPreconditionName = "DM_FAILED:";
constexpr const char* kPreconditionText =
    "There has been an error during the \nobject initialization sequence.\nThere is an internal member variable,\n"
    "such as an interface pointer, that it is not assigned";

// Copies text into a fixed field, cut to fit and always terminated.
template <std::size_t N>
void CopyCut(char (&field)[N], const char* text) {
    // A null text becomes an empty field.
    std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

}  // namespace

CDMusicException::CDMusicException(const char* memberFunction, HRESULT hr, int line)
    : m_message{}, m_errorText{}, m_hrCode(hr), m_memberFunction{}, m_line(line) {
    CopyCut(m_memberFunction, memberFunction);
}

const char* CDMusicException::GetErrorText() {
    // snprintf cuts a description that would overrun the field.
    if (m_hrCode == DM_FAILED) {
        // DM_FAILED has no table row, so the lookup would yield only "Unknown: n/a".
        std::snprintf(m_errorText, sizeof m_errorText, "%s: %s", kPreconditionName, kPreconditionText);
    } else {
        std::snprintf(m_errorText, sizeof m_errorText, "%s: %s", ErrorName(m_hrCode), ErrorDescription(m_hrCode));
    }
    return m_errorText;
}

const char* CDMusicException::GetFormattedMessage() {
    // Must run first, as the message embeds m_errorText.
    GetErrorText();
    std::snprintf(m_message, sizeof m_message, "Error code: 0x%.8x \n%s\nMember function: %s \nLine: %d",
                  static_cast<unsigned>(m_hrCode), m_errorText, m_memberFunction, m_line);
    return m_message;
}

void ThrowIfAny(const char* memberFunction, int line, bool first, bool second, bool third) {
    // Takes true as a broken precondition, so callers pass tests such as pointer == nullptr.
    if (first || second || third) throw CDMusicException(memberFunction, DM_FAILED, line);
}

void ThrowIfFailed(const char* memberFunction, int line, HRESULT hr) {
    // S_FALSE is 1, not negative, and passes without a throw.
    if (FAILED(hr)) throw CDMusicException(memberFunction, hr, line);
}

}  // namespace tonalink
