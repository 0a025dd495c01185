#include "platform/message_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <string>

#include "platform/application.h"
#include "platform/native_window.h"

namespace platform {

int MessageBox(std::string_view text, UINT /*type*/) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    if (wxTheApp == nullptr) return IDOK;  // no toolkit yet: standard error is all there is

    const Application* app = GetApplication();
    const wxString caption = wxString::FromUTF8(app != nullptr ? app->AppName().c_str() : "palmcrest");
    NativeWindow* owner = CurrentNativeWindow();
    wxMessageDialog box(owner != nullptr ? owner->frame : nullptr, wxString::FromUTF8(text.data(), text.size()),
                        caption, wxOK | wxCENTRE);
    box.ShowModal();
    // The box's owner takes the keyboard back, as users expect; without a window manager nobody
    // else would give it back, and the program would count as deactivated.
    if (owner != nullptr && owner == CurrentNativeWindow()) {
        owner->frame->Raise();
        owner->ClientWindow()->SetFocus();
    }
    return IDOK;
}

}  // namespace platform
