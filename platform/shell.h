#pragma once
// Opening an address (a web page, a mail link) with the desktop's default handler.

#include <string_view>

namespace platform {

// Starts "xdg-open <address>" without a shell, the address as one argument. The outcome is
// not reported: the caller goes on whether or not a handler exists.
void ShellOpen(std::string_view address);

}  // namespace platform
