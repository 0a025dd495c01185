#pragma once
// CDMusicException: the one exception of tonalink. It carries the platform's result code (or
// DM_FAILED for a failed precondition of the library), the text of the throwing member function
// and the throw site's fixed line; the texts for the user are built only when asked for.
// Thrown by value, caught by reference.

#include "audio/tonalink/com_types.h"

namespace tonalink {

class CDMusicException {
public:
    CDMusicException(const char* memberFunction, HRESULT hr, int line);

    // "<name>: <description>" of the code, cut to fit m_errorText.
    const char* GetErrorText();
    // "Error code: 0x%.8x \n<error text>\nMember function: <text> \nLine: <line>".
    const char* GetFormattedMessage();

    char m_message[512];
    char m_errorText[256];
    HRESULT m_hrCode;
    char m_memberFunction[128];
    int m_line;
};

// Throws CDMusicException(memberFunction, DM_FAILED, line) when any condition holds.
void ThrowIfAny(const char* memberFunction, int line, bool first, bool second = false, bool third = false);
// Throws CDMusicException(memberFunction, hr, line) when hr is a failure.
void ThrowIfFailed(const char* memberFunction, int line, HRESULT hr);

}  // namespace tonalink
