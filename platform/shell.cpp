#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/message_box.h"

extern char** environ;

namespace platform {
namespace {

// Says on standard error why the address did not open and offers it on the clipboard instead.
// Runs on the main thread (the clipboard is the toolkit's).
void CannotOpen(const std::string& address, const std::string& why) {
    const bool copied = CopyToClipboard(address);
    std::fprintf(stderr, "%s: cannot open %s: %s%s\n", ProgramShortName().c_str(), Printable(address).c_str(),
                 Printable(why).c_str(),
                 copied ? "; the address is on the clipboard (paste it into a web browser)" : "");
    std::fflush(stderr);
}

}  // namespace

bool CopyToClipboard(std::string_view text) {
    if (wxTheApp == nullptr || wxTheClipboard == nullptr) return false;
    const wxString value = wxString::FromUTF8(text.data(), text.size());
    bool done = false;
    // Both selections: Ctrl+V pastes the clipboard, the middle button the primary selection.
    for (const bool primary : {false, true}) {
        wxTheClipboard->UsePrimarySelection(primary);
        if (wxTheClipboard->Open()) {
            done = wxTheClipboard->SetData(new wxTextDataObject(value)) || done;
            wxTheClipboard->Close();
        }
    }
    wxTheClipboard->UsePrimarySelection(false);
    return done;
}

void ShellOpen(std::string_view address) {
    std::string program = "xdg-open";
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ); error != 0) {
        CannotOpen(argument, error == ENOENT ? "xdg-open is not installed (package xdg-utils)"
                                             : std::string("xdg-open did not start: ") + std::strerror(error));
        return;
    }
    // xdg-open may stay until the browser it starts exits; wait for it off the main thread so
    // that it leaves no zombie behind, and say so if it failed.
    std::thread([child, argument] {
        int status = 0;
        if (waitpid(child, &status, 0) != child || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
        const std::string why = WIFEXITED(status)
                                    ? "xdg-open failed with status " + std::to_string(WEXITSTATUS(status)) +
                                          (WEXITSTATUS(status) == 3 ? " (no program to open it)" : "")
                                    : "xdg-open was ended by a signal";
        if (wxTheApp != nullptr) {
            wxTheApp->CallAfter([argument, why] { CannotOpen(argument, why); });
        } else {
            CannotOpen(argument, why);
        }
    }).detach();
}

}  // namespace platform
