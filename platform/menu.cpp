#include <gtk/gtk.h>
#include <wx/menu.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/menu_internal.h"
#include "platform/window.h"

namespace platform {
namespace {

// The default theme draws a menu's check mark from a vector picture, which makes the toolkit
// load its SVG renderer (some 8 MiB, kept for the rest of the run) the first time a menu opens.
// The theme also holds the same mark drawn at its one size as a recolourable bitmap, which
// gives the same pixels where a pixel is a pixel: there the menus take that one instead. Only
// over the default theme (another draws its own marks) and at scale 1 (a larger scale wants the
// vector picture); ranked just above the theme, so settings and the user's own style still win.
constexpr char kBitmapMarkStyle[] =
    "menu menuitem check:checked { -gtk-icon-source: -gtk-recolor(url("
    "\"resource:///org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.symbolic.png\")); }";

GtkCssProvider* g_markStyle = nullptr;

bool DefaultThemeAtScaleOne(GdkScreen* screen) {
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_for_screen(screen), "gtk-theme-name", &name, nullptr);
    // GTK_THEME names the theme (and its variant after a colon) over the setting.
    const char* forced = std::getenv("GTK_THEME");
    const char* theme = forced != nullptr && *forced != '\0' ? forced : name;
    const std::size_t length = theme == nullptr ? 0 : std::strcspn(theme, ":");
    const bool adwaita = theme != nullptr && length == 7 && std::strncmp(theme, "Adwaita", 7) == 0;
    g_free(name);
    GdkMonitor* monitor = gdk_display_get_monitor(gdk_screen_get_display(screen), 0);
    return adwaita && (monitor == nullptr || gdk_monitor_get_scale_factor(monitor) == 1);
}

void ChooseMarkStyle(GdkScreen* screen) {
    const bool wanted = DefaultThemeAtScaleOne(screen);
    if (wanted == (g_markStyle != nullptr)) return;
    if (wanted) {
        g_markStyle = gtk_css_provider_new();
        gtk_css_provider_load_from_data(g_markStyle, kBitmapMarkStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_markStyle),
                                                  GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
    } else {
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_markStyle));
        g_object_unref(g_markStyle);
        g_markStyle = nullptr;
    }
}

void OnThemeChanged(GObject*, GParamSpec*, gpointer screen) { ChooseMarkStyle(static_cast<GdkScreen*>(screen)); }

// Once, when the first menu is made: the toolkit is up by then.
void UseBitmapMarks() {
    static bool done = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (done || screen == nullptr) return;
    done = true;
    ChooseMarkStyle(screen);
    g_signal_connect(gtk_settings_get_for_screen(screen), "notify::gtk-theme-name", G_CALLBACK(OnThemeChanged), screen);
}

}  // namespace

int ToolkitCommandId(UINT id) { return kToolkitCommandBase + static_cast<int>(id - kProgramCommandBase); }

UINT ProgramCommandId(int toolkitId) {
    return kProgramCommandBase + static_cast<UINT>(toolkitId - kToolkitCommandBase);
}

// The first test keeps the unsigned subtraction from wrapping for ids below the base. 40000 itself
// is refused; 40001 is the lowest id taken.
bool IsMappableCommandId(UINT id) { return id > kProgramCommandBase && id - kProgramCommandBase < kMaxCommandIds; }

bool IsToolkitCommandId(int toolkitId) {
    return toolkitId > kToolkitCommandBase && toolkitId - kToolkitCommandBase < static_cast<int>(kMaxCommandIds);
}

Menu::Menu() : m_impl(std::make_unique<Impl>()) {}

Menu::~Menu() {
    // An attached bar belongs to its frame, which deletes it.
    if (m_impl->bar != nullptr && !m_impl->attached) delete m_impl->bar;
}

BOOL Menu::LoadMenu(std::span<const MenuPopupDesc> popups) {
    for (const MenuPopupDesc& popup : popups) {
        for (const MenuItemDesc& item : popup.items) {
            if (!IsMappableCommandId(item.id)) return 0;
        }
    }
    if (m_impl->attached) return 0;
    UseBitmapMarks();
    delete m_impl->bar;
    m_impl->marks.clear();
    m_impl->bar = new wxMenuBar;
    for (const MenuPopupDesc& popup : popups) {
        auto* menu = new wxMenu;
        for (const MenuItemDesc& item : popup.items) {
            // The marks this object records are the truth; Resync puts back a mark the toolkit
            // toggled on its own, and draws none for a plain item.
            const wxString text = wxString::FromUTF8(item.text.data(), item.text.size());
            if (item.kind == MenuItemKind::Plain) {
                menu->Append(ToolkitCommandId(item.id), text);
            } else {
                menu->AppendCheckItem(ToolkitCommandId(item.id), text);
                menu->Check(ToolkitCommandId(item.id), item.checked);
            }
            m_impl->marks[item.id] = item.checked;
        }
        m_impl->bar->Append(menu, wxString::FromUTF8(popup.text.data(), popup.text.size()));
    }
    return 1;
}

BOOL Menu::CheckMenuItem(UINT id, bool checked) {
    auto mark = m_impl->marks.find(id);
    if (mark == m_impl->marks.end()) return 0;
    mark->second = checked;
    m_impl->Resync(id);
    return 1;
}

bool Menu::IsChecked(UINT id) const {
    auto mark = m_impl->marks.find(id);
    return mark != m_impl->marks.end() && mark->second;
}

bool Menu::IsLoaded() const { return m_impl->bar != nullptr; }

void Menu::Impl::Resync(UINT id) {
    auto mark = marks.find(id);
    if (bar == nullptr || mark == marks.end()) return;
    wxMenuItem* item = bar->FindItem(ToolkitCommandId(id));
    if (item != nullptr && item->IsCheckable() && item->IsChecked() != mark->second) item->Check(mark->second);
}

}  // namespace platform
