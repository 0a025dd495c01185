#include "platform/window_icon.h"

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/native_window.h"
#include "platform/resources.h"

namespace platform {
namespace {

// The program's icon resources: 48 x 48 and 256 x 256 pixels.
constexpr int kIconIds[] = {1, 2};

}  // namespace

bool SetWindowIcons(HWND window) {
    if (window == nullptr || window->frame == nullptr) return false;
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
    if (icons.IsEmpty()) return false;
    window->frame->SetIcons(icons);
    return true;
}

}  // namespace platform
