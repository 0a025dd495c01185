#pragma once
// Opening an address (a web page, a mail link) with the desktop's default handler, and putting
// text on the clipboard.

#include <string_view>

namespace platform {

// Starts "xdg-open <address>" without a shell, the address as one argument. The caller goes on
// whether or not it works; when the address cannot be opened (no xdg-open, or it fails), a line on
// standard error says why and the address is put on the clipboard, to be pasted into a browser.
void ShellOpen(std::string_view address);

// Puts the text on the clipboard (and the primary selection) while the program runs; false
// without a running toolkit.
bool CopyToClipboard(std::string_view text);

}  // namespace platform
