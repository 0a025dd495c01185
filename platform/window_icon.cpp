#include "platform/window_icon.h"

#include <gtk/gtk.h>

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/toplevel.h>

#include "platform/native_window.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"

namespace platform {
namespace {

// The program's icon resources on its windows: 48 and 256 pixels (the first two), then 16, 22,
// 24, 32, 36, 64, 72, 96, 128 and 192. GTK 3 puts them in one window property of at most
// 262,144 values and stops at the first icon that no longer fits, leaving out it and every
// icon after it. The 512-pixel resource alone is too large for it: decoded for nothing it
// would hold 3.5 MiB, so it is not offered (the desktop's icon theme still gets its picture).
constexpr int kIconIds[] = {kIcon48, kIcon256, kIcon16, kIcon22, kIcon24,  kIcon32,
                            kIcon36, kIcon64,  kIcon72, kIcon96, kIcon128, kIcon192};

// Every icon resource that decodes (read each time: the icons are few and small).
wxIconBundle ProgramIcons() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (const int id : kIconIds) {
        const std::optional<ResourceBytes> bytes = FindResource("ICON", id);
        if (!bytes) continue;
        wxMemoryInputStream stream(bytes->data(), bytes->size());
        wxImage image;
        // The toolkit would report a bad image in a message box of its own: quietly skip it.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}

}  // namespace

bool SetToolkitWindowIcons(wxTopLevelWindow* window) {
    if (window == nullptr) return false;
    const wxIconBundle icons = ProgramIcons();
    if (icons.IsEmpty()) return false;
    window->SetIcons(icons);
    return true;
}

bool SetWindowIcons(HWND window) { return window != nullptr && SetToolkitWindowIcons(window->frame); }

bool SetDefaultWindowIcons() {
    const wxIconBundle icons = ProgramIcons();
    GList* pixbufs = nullptr;
    for (size_t i = 0; i < icons.GetIconCount(); ++i) {
        if (GdkPixbuf* pixbuf = icons.GetIconByIndex(i).GetPixbuf()) pixbufs = g_list_append(pixbufs, pixbuf);
    }
    if (pixbufs == nullptr) return false;
    gtk_window_set_default_icon_list(pixbufs);  // takes its own references
    g_list_free(pixbufs);
    return true;
}

}  // namespace platform
