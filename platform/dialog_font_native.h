#pragma once
// Inside the platform layer only: the toolkit's side of DialogFont, for the dialog code.

#include <wx/font.h>

#include "platform/dialog_font.h"

namespace platform {

struct DialogFont::Native {
    wxFont font;
};

// The toolkit font a description stands for.
[[nodiscard]] wxFont ToWxFont(const FontDescription& description);
[[nodiscard]] FontDescription FromWxFont(const wxFont& font);

}  // namespace platform
