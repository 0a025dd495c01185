/*
 * Turns an error code and its throw site into one line of text, shown in a message box or copied
 * into a caller's buffer. The constructor looks the error text up once and stores it. Both outlets
 * then build the line through Message, so they cannot differ.
 */
#include "platform/app_exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/message_box.h"

const char* const g_appErrorText[7] = {
    "Could Not Enum Display Settings", "Display Mode Not Compatible", "ChoosePixelFormat failed",
    "SetPixelFormat failed",           "LoadImageResource failed",    "Bit depth format not supported",
    "OpenGL initialization failed",
};

CAppException::CAppException(int code, std::string method, int line)
    : m_strMethod(std::move(method)), m_nCode(code), m_nLine(line) {
    // A code outside the table would read past it; such a throw site still gets a message.
    m_strError = code >= 0 && code < 7 ? g_appErrorText[code] : "Unknown error";
}

std::string CAppException::Message() const {
    // The first pass writes nothing and returns the length without the terminator, so long method
    // names are not cut.
    const int length =
        std::snprintf(nullptr, 0, "Error: %s in method: %s line: %d", m_strError.c_str(), m_strMethod.c_str(), m_nLine);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "Error: %s in method: %s line: %d", m_strError.c_str(),
                  m_strMethod.c_str(), m_nLine);
    return text;
}

int CAppException::ReportError(UINT boxType, UINT /*helpId*/) { return platform::MessageBox(Message(), boxType); }

BOOL CAppException::GetErrorMessage(char* buffer, UINT bufferSize, UINT* /*helpContext*/) const {
    if (buffer == nullptr || bufferSize == 0) return 1;
    const std::string text = Message();
    // One byte stays reserved for the terminator: a bufferSize of 8 yields the 7 characters
    // "Error: ".
    const std::size_t count = std::min<std::size_t>(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return 1;
}
