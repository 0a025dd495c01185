#pragma once
// Inside the platform layer only: the menu's toolkit side and the command-id mapping.

#include <wx/defs.h>

#include <map>

#include "platform/window.h"

class wxMenuBar;

namespace platform {

// Program ids above 40000 map to toolkit ids above the toolkit's reserved range, which stay
// below 0x7fff where the toolkit's own checks begin.
constexpr UINT kProgramCommandBase = 40000;
constexpr int kToolkitCommandBase = wxID_HIGHEST;
constexpr UINT kMaxCommandIds = static_cast<UINT>(0x7fff - wxID_HIGHEST);

int ToolkitCommandId(UINT id);
UINT ProgramCommandId(int toolkitId);
bool IsMappableCommandId(UINT id);
bool IsToolkitCommandId(int toolkitId);

struct Menu::Impl {
    wxMenuBar* bar = nullptr;
    bool attached = false;
    std::map<UINT, bool> marks;  // the check marks as the program set them
    // Makes the toolkit's mark of the item agree with the recorded one.
    void Resync(UINT id);
};

}  // namespace platform
