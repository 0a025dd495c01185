#include "platform/message_box.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/application.h"
#include "platform/native_window.h"
#include "platform/window.h"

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
    ForeignWindow above = 0;
};

// The box belongs to the other window (WM_TRANSIENT_FOR), said before the box is mapped: some
// window managers (tiling ones) only then decide to show a new window over a full-screen one.
void SetTransientFor(GtkWidget* widget, ForeignWindow above) {
    GdkWindow* window = gtk_widget_get_window(widget);
    Display* display = XDisplay();
    if (window == nullptr || display == nullptr || above == 0) return;
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    XSetTransientForHint(display, gdk_x11_window_get_xid(window), static_cast<Window>(above));
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
}

gboolean OnRealize(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* frame = static_cast<BoxFrame*>(data);
    if (count > 0 && G_VALUE_HOLDS_OBJECT(&values[0]) && g_value_get_object(&values[0]) == frame->box->GetHandle()) {
        SetTransientFor(frame->box->GetHandle(), frame->above);
    }
    return TRUE;  // stays connected until the box has run
}

gboolean SetBoxFrame(gpointer data) {
    auto* frame = static_cast<BoxFrame*>(data);
    frame->source = 0;
    GtkWidget* widget = frame->box->GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return G_SOURCE_REMOVE;
    OfferMoveAndCloseOnly(frame->box);
    SetTransientFor(widget, frame->above);
    GdkScreen* screen = gtk_widget_get_screen(widget);
    const bool managed =
        screen != nullptr && GDK_IS_X11_SCREEN(screen) &&
        gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
    if (frame->above != 0 && !managed) {
        // A box for another program's window takes the keyboard once it shows: without a window
        // manager nobody else gives it. A window manager gives the keyboard to a box that belongs
        // to the window that has it (asked to, a tiling one would end that window's full screen).
        g_signal_connect(widget, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) -> gboolean {
                             gtk_window_present(GTK_WINDOW(shown));
                             return FALSE;
                         }),
                         nullptr);
    }
    if (frame->onTaskBar) gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), FALSE);
    return G_SOURCE_REMOVE;
}

// The length of the UTF-8 sequence that starts at text[i], 0 when none does (a stray or
// overlong byte, a surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    if (length == 0 || i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    }
    return length;
}

}  // namespace

std::string Printable(std::string_view text, bool keepLineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool control = (c < 0x20 && !(keepLineBreaks && c == '\n')) || c == 0x7f;
            shown += control ? '?' : text[i];
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(text, i);
        // U+0080..U+009F, the C1 controls, are 0xc2 0x80..0x9f.
        if (length == 0 || (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f)) {
            shown += '?';
            i += length == 0 ? 1 : length;
            continue;
        }
        shown.append(text, i, length);
        i += length;
    }
    return shown;
}

std::string ProgramShortName() {
    const std::string name = Printable(program_invocation_short_name != nullptr ? program_invocation_short_name : "");
    return name.empty() ? std::string("palmcrest") : name;
}

int MessageBox(std::string_view text, UINT /*type*/) { return MessageBoxAbove(0, text); }

int MessageBoxAbove(std::uint64_t above, std::string_view raw) {
    const std::string shown = Printable(raw, true);
    const std::string_view text = shown;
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
    BoxFrame frame{&box, owner == nullptr, 0, owner == nullptr ? above : 0};
    frame.source = g_idle_add_full(G_PRIORITY_HIGH, SetBoxFrame, &frame, nullptr);
    const guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    const gulong hook = frame.above != 0 ? g_signal_add_emission_hook(realize, 0, OnRealize, &frame, nullptr) : 0;
    box.ShowModal();
    if (hook != 0) g_signal_remove_emission_hook(realize, hook);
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
