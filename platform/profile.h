#pragma once
// The program's private profile: an INI file named after the executable in the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config), e.g. ~/.config/palmcrest.ini.
//
// Values are single-line text of at most kMaxProfileValue bytes. Reading is forgiving: a missing,
// unreadable or garbled file, or a line that does not parse, reads as the default; a value is
// cut at its first control character and to kMaxProfileValue bytes. Writing is strict: a value
// with a control character or longer than kMaxProfileValue is refused, and the file is replaced
// atomically (a temporary file renamed over it), so a crash never leaves half a file.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr std::size_t kMaxProfileValue = 255;  // bytes

// The profile file of this executable.
std::filesystem::path ProfilePath();

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue);
// FALSE when the value is refused or the file cannot be written; the reason goes to stderr.
BOOL WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

// Parses INI text; exposed for tests. Section and key names compare case-insensitively.
std::string FindProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view defaultValue);
// Returns text with key = value set in the section (added at the end when missing).
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace platform
