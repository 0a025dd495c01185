#pragma once
// CAppException: the program's own exception for failures of its start-up and display code.
// Thrown by pointer (allocated with new), caught at the user-interface boundaries, reported
// once with ReportError and released with Delete.

#include <string>

#include "platform/types.h"

enum AppErrorCode {
    ERR_ENUM_DISPLAY_SETTINGS = 0,
    ERR_DISPLAY_MODE = 1,
    ERR_CHOOSE_PIXEL_FORMAT = 2,
    ERR_SET_PIXEL_FORMAT = 3,
    ERR_LOAD_IMAGE_RESOURCE = 4,
    ERR_BIT_DEPTH = 5,
    ERR_OPENGL_INIT = 6,
};

// The error texts, indexed by code.
extern const char* const g_appErrorText[7];

class CAppException {
public:
    // code 0..6; method is "Class::Method"; line is the throw site's fixed line number.
    CAppException(int code, std::string method, int line);
    virtual ~CAppException() = default;

    // Shows "Error: <text> in method: <method> line: <line>" in a message box.
    int ReportError(UINT boxType = 0, UINT helpId = 0);
    // Writes the same text into buffer, cut to bufferSize - 1 characters and terminated.
    BOOL GetErrorMessage(char* buffer, UINT bufferSize, UINT* helpContext = nullptr) const;
    // The formatted message text.
    std::string Message() const;
    // Releases a heap-allocated exception (the catcher's part of the convention).
    void Delete() { delete this; }

    std::string m_strError;
    std::string m_strMethod;
    int m_nCode;
    int m_nLine;
};
