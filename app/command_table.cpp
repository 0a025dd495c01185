/*
 * Turns menu command ids into calls on a CommandTarget and keeps the menu's marks in step. The
 * scene's element declarations supply both the Render pop-up and its toggle rows, while constant
 * tables supply the other items. MainMenu and CommandTable each build their list on the first call
 * and return views of that same storage afterwards. ExecuteCommand looks the id up, performs the
 * action and only then updates the marks.
 */
#include "app/command_table.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "audio/tonalink/exception.h"
#include "scene/scene.h"

namespace {

// A sound that a command cannot start or stop is simply not heard, as in a frame: the picture,
// the flags and the marks follow the command all the same, and the program runs on.
template <typename Call>
void IgnoringAudioFailure(Call&& call) {
    // Only the audio library's exception is absorbed; any other passes through to the caller of
    // ExecuteCommand, and the marks are then not updated.
    try {
        call();
    } catch (const tonalink::CDMusicException&) {
    }
}

using platform::MenuItemDesc;
using platform::MenuPopupDesc;

// The scene's elements that the Render menu lists, in SceneElement's order.
std::vector<const ElementDecl*> RenderElements() {
    // The list holds pointers to the scene's declarations, not copies, so these must stay in place
    // while it is used. Declarations without an element are left out, which is what lets the sort
    // and Commands read the element unchecked.
    std::vector<const ElementDecl*> listed;
    for (const ElementDecl& declared : CScene::Elements())
        if (declared.element) listed.push_back(&declared);
    std::sort(listed.begin(), listed.end(),
              [](const ElementDecl* a, const ElementDecl* b) { return *a->element < *b->element; });
    return listed;
}

std::vector<MenuItemDesc> RenderItems() {
    std::vector<MenuItemDesc> items;
    for (const ElementDecl* declared : RenderElements())
        items.push_back({declared->menuText, declared->command, declared->shownAtStart});
    return items;
}
constexpr MenuItemDesc kScreenMode[] = {
    {"&Maximized", ID_SCREEN_MAXIMIZED, false},
    {"&Normal", ID_SCREEN_NORMAL, true},
    {"&Full Screen (ALT + ENTER)", ID_SCREEN_FULLSCREEN, false},
    {"&Hide Menu (F1)", ID_SCREEN_HIDEMENU, false, platform::MenuItemKind::Plain},
};
// One item of the pair starts marked, and the rows in kMenuCommands keep it that way by checking
// one and clearing the other.
constexpr MenuItemDesc kRenderingModel[] = {
    {"&Wireframe", ID_MODEL_WIREFRAME, false},
    {"&Solid", ID_MODEL_SOLID, true},
};
constexpr MenuItemDesc kSound[] = {
    {"&Sound on", ID_SOUND_ON, true},
    {"S&ound off", ID_SOUND_OFF, false},
};
constexpr MenuItemDesc kMusic[] = {
    {"&Music on", ID_MUSIC_ON, false},
    {"M&usic off", ID_MUSIC_OFF, true},
};
constexpr MenuItemDesc kAbout[] = {
    {"&About", ID_ABOUT, false, platform::MenuItemKind::Plain},
};

// The last two columns are the item to check and the item to clear. Choosing ID_SCREEN_MAXIMIZED,
// for example, checks 40008 and clears 40009. Rows with 0, 0 leave the marks to the target.
constexpr CommandRow kMenuCommands[] = {
    {ID_SCREEN_MAXIMIZED, CommandAction::ShowMaximized, std::nullopt, ID_SCREEN_MAXIMIZED, ID_SCREEN_NORMAL},
    {ID_SCREEN_NORMAL, CommandAction::ShowNormal, std::nullopt, ID_SCREEN_NORMAL, ID_SCREEN_MAXIMIZED},
    {ID_SCREEN_FULLSCREEN, CommandAction::FullScreen, std::nullopt, 0, 0},
    {ID_SCREEN_HIDEMENU, CommandAction::HideMenu, std::nullopt, 0, 0},
    {ID_MODEL_WIREFRAME, CommandAction::Wireframe, std::nullopt, ID_MODEL_WIREFRAME, ID_MODEL_SOLID},
    {ID_MODEL_SOLID, CommandAction::Solid, std::nullopt, ID_MODEL_SOLID, ID_MODEL_WIREFRAME},
    {ID_SOUND_ON, CommandAction::SoundOn, std::nullopt, ID_SOUND_ON, ID_SOUND_OFF},
    {ID_SOUND_OFF, CommandAction::SoundOff, std::nullopt, ID_SOUND_OFF, ID_SOUND_ON},
    {ID_MUSIC_ON, CommandAction::MusicOn, std::nullopt, ID_MUSIC_ON, ID_MUSIC_OFF},
    {ID_MUSIC_OFF, CommandAction::MusicOff, std::nullopt, ID_MUSIC_OFF, ID_MUSIC_ON},
    {ID_ABOUT, CommandAction::About, std::nullopt, 0, 0},
};

std::vector<CommandRow> Commands() {
    std::vector<CommandRow> rows;
    // Toggle rows carry no marks to set or clear, because ExecuteCommand takes their mark from the
    // scene and returns before it reads those columns.
    for (const ElementDecl* declared : RenderElements())
        rows.push_back({declared->command, CommandAction::ToggleElement, declared->element, 0, 0});
    rows.insert(rows.end(), std::begin(kMenuCommands), std::end(kMenuCommands));
    return rows;
}

}  // namespace

std::span<const platform::MenuPopupDesc> MainMenu() {
    static const std::vector<MenuItemDesc> render = RenderItems();
    // Static because the returned span only refers to the array; the Render items come first since
    // the array's initialiser uses them.
    static const MenuPopupDesc menu[] = {
        {"&Render", render},
        {"&Screen mode", kScreenMode},
        {"R&endering model", kRenderingModel},
        {"S&ound", kSound},
        {"&Music", kMusic},
        {"&About", kAbout},
    };
    return menu;
}

std::span<const CommandRow> CommandTable() {
    static const std::vector<CommandRow> rows = Commands();
    return rows;
}

std::optional<CommandRow> FindCommand(UINT id) {
    // A linear search in which the first row with the id wins; the caller gets a copy of the row.
    for (const CommandRow& row : CommandTable()) {
        if (row.id == id) return row;
    }
    return std::nullopt;
}

bool ExecuteCommand(UINT id, CommandTarget& target) {
    const std::optional<CommandRow> row = FindCommand(id);
    // An unknown id leaves the target untouched, and the false result tells the caller that the
    // command was not handled.
    if (!row) return false;
    switch (row->action) {
        case CommandAction::ToggleElement: {
            // The scene flips what it shows before its sound can fail.
            IgnoringAudioFailure([&] { target.ToggleElement(*row->element); });
            // The mark is read back from the scene rather than flipped here, so it matches what is
            // shown even when the sound part of the toggle failed.
            target.CheckMenuItem(id, target.Shown(*row->element));
            return true;
        }
        case CommandAction::ShowMaximized: target.ShowWindow(platform::SW_SHOWMAXIMIZED); break;
        case CommandAction::ShowNormal: target.ShowWindow(platform::SW_SHOWNORMAL); break;
        case CommandAction::FullScreen: target.OnFullScreen(); break;
        case CommandAction::HideMenu: target.OnHideMenu(); break;
        case CommandAction::Wireframe: target.SetPolygonMode(true); break;
        case CommandAction::Solid: target.SetPolygonMode(false); break;
        case CommandAction::SoundOn: IgnoringAudioFailure([&] { target.EnableSound(1); }); break;
        case CommandAction::SoundOff: IgnoringAudioFailure([&] { target.EnableSound(0); }); break;
        case CommandAction::MusicOn: IgnoringAudioFailure([&] { target.EnableMusic(1); }); break;
        case CommandAction::MusicOff: IgnoringAudioFailure([&] { target.EnableMusic(0); }); break;
        case CommandAction::About: target.ShowAboutBox(); break;
    }
    // Reached after an absorbed audio failure too: ID_SOUND_OFF still clears 40013 and checks
    // 40014. Repeating a command sets the same marks again.
    if (row->clears != 0) target.CheckMenuItem(row->clears, false);
    if (row->checks != 0) target.CheckMenuItem(row->checks, true);
    return true;
}
