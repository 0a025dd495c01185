#pragma once
// The program's private profile: an INI file named after the executable in the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config), e.g. ~/.config/palmcrest.ini.
// A user with no home folder has no profile: reading gives the defaults, writing is refused.
// The profile is only used in a folder that no other user can change, and only when it is a
// regular file of the user's own; a link at its name is followed only to a regular file of the
// user's own in such a folder, and that target is replaced (keeping its permissions; a new
// profile, and a configuration folder the program makes, are its owner's alone).
//
// Values are single-line text of at most kMaxProfileValue bytes. Reading is forgiving: a missing,
// unreadable or garbled file, or a line that does not parse, reads as the default; a value is
// cut at its first control character and to kMaxProfileValue bytes; a UTF-8 byte-order mark is
// skipped. Writing is strict: a value with a control character or longer than kMaxProfileValue
// is refused, and the file is replaced atomically (a temporary file renamed over it), so a crash
// never leaves half a file. Every line the writer does not change is written back as it was; a
// profile it cannot read whole (larger than 64 KB, holding a NUL byte) or that is read-only is
// left as it is, and the write refused.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

constexpr std::size_t kMaxProfileValue = 255;  // bytes

// The profile file of this executable; empty when the user has no home folder (said once on
// standard error).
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
