/*
 * Builds a toolkit menu bar from popup descriptions and keeps the check marks in a map of its own,
 * keyed by program id. LoadMenu fills both; CheckMenuItem changes the map first, and Resync then
 * copies the mark to the toolkit's item. Program ids are shifted into the toolkit's range by a
 * fixed offset, which ProgramCommandId undoes.
 */
#include <wx/menu.h>

#include <map>

#include "platform/menu_internal.h"
#include "platform/window.h"

namespace platform {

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
    // Every id is checked before anything changes, so a refused table leaves the loaded menu and
    // its marks intact.
    for (const MenuPopupDesc& popup : popups) {
        for (const MenuItemDesc& item : popup.items) {
            if (!IsMappableCommandId(item.id)) return 0;
        }
    }
    // An attached bar is the frame's to delete, so replacing it here would leave the frame a
    // dangling pointer.
    if (m_impl->attached) return 0;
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
            // Plain items get an entry too, so CheckMenuItem and IsChecked accept their ids.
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
