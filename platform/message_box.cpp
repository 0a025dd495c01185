#include "platform/message_box.h"

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <string>

#include "platform/application.h"
#include "platform/native_window.h"

namespace platform {
namespace {

// The box's native window only exists once it runs, so its frame is set from inside its loop:
// move and close only. The toolkit's message box also keeps itself off the task bar, which suits
// a box that belongs to a window there; one without an owner must show on it, or the user may
// never find it.
struct BoxFrame {
    wxMessageDialog* box = nullptr;
    bool onTaskBar = false;
    guint source = 0;
};

gboolean SetBoxFrame(gpointer data) {
    auto* frame = static_cast<BoxFrame*>(data);
    frame->source = 0;
    GtkWidget* widget = frame->box->GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return G_SOURCE_REMOVE;
    OfferMoveAndCloseOnly(frame->box);
    if (frame->onTaskBar) gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), FALSE);
    return G_SOURCE_REMOVE;
}

}  // namespace

int MessageBox(std::string_view text, UINT /*type*/) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    if (wxTheApp == nullptr) return IDOK;  // no toolkit yet: standard error is all there is

    const Application* app = GetApplication();
    const wxString caption = wxString::FromUTF8(app != nullptr ? app->AppName().c_str() : "palmcrest");
    // A box belongs to the main window where there is one on the screen, and lies above it. One
    // without an owner (at start-up, or a second copy's, whose first copy keeps its window
    // above all others) is kept above every window itself.
    NativeWindow* owner = CurrentNativeWindow();
    if (owner != nullptr && !owner->frame->IsShown()) owner = nullptr;
    const long style = wxOK | wxCENTRE | (owner == nullptr ? wxSTAY_ON_TOP : 0);
    wxMessageDialog box(owner != nullptr ? owner->frame : nullptr, wxString::FromUTF8(text.data(), text.size()),
                        caption, style);
    BoxFrame frame{&box, owner == nullptr};
    frame.source = g_idle_add_full(G_PRIORITY_HIGH, SetBoxFrame, &frame, nullptr);
    box.ShowModal();
    if (frame.source != 0) g_source_remove(frame.source);  // the box was not shown
    // The box's owner takes the keyboard back, as users expect; without a window manager nobody
    // else would give it back, and the program would count as deactivated.
    if (owner != nullptr && owner == CurrentNativeWindow()) {
        owner->frame->Raise();
        owner->ClientWindow()->SetFocus();
    }
    return IDOK;
}

}  // namespace platform
