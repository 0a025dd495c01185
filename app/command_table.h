#pragma once
// The menu bar (menu 140) and what each of its commands does, as data, and the interpreter
// that carries a command out on a window.

#include <optional>
#include <span>

#include "platform/types.h"
#include "platform/window.h"
#include "scene/scene_element.h"

// The Render items' command ids are the scene elements' own (CScene::Elements); these are the
// rest of the menu's.
constexpr UINT ID_SCREEN_MAXIMIZED = 40008;
constexpr UINT ID_SCREEN_NORMAL = 40009;
constexpr UINT ID_SCREEN_FULLSCREEN = 40010;
constexpr UINT ID_MODEL_WIREFRAME = 40011;
constexpr UINT ID_MODEL_SOLID = 40012;
constexpr UINT ID_SOUND_ON = 40013;
constexpr UINT ID_SOUND_OFF = 40014;
constexpr UINT ID_MUSIC_ON = 40015;
constexpr UINT ID_MUSIC_OFF = 40016;
constexpr UINT ID_ABOUT = 40017;
constexpr UINT ID_SCREEN_HIDEMENU = 40018;

// The menu bar's pop-ups in order, with the marks the bar starts with. The Render pop-up lists
// the scene's elements in SceneElement's order, each marked if it starts shown.
std::span<const platform::MenuPopupDesc> MainMenu();

enum class CommandAction {
    ToggleElement,  // show or hide a scene element (group); the mark follows what the scene shows
    ShowMaximized,
    ShowNormal,
    FullScreen,  // enter or leave exclusive full screen
    HideMenu,    // detach or attach the menu bar; its mark never changes
    Wireframe,
    Solid,
    SoundOn,
    SoundOff,
    MusicOn,
    MusicOff,
    About,
};

struct CommandRow {
    UINT id;
    CommandAction action;
    std::optional<SceneElement> element;  // ToggleElement only
    UINT checks;                          // the item marked after the action (0: none)
    UINT clears;                          // the item unmarked after the action (0: none)
};

// Every command: the scene elements' Render toggles, then the rest of the menu's.
std::span<const CommandRow> CommandTable();
std::optional<CommandRow> FindCommand(UINT id);

// What a command acts on: the main window implements it, tests record it.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void ToggleElement(SceneElement element) = 0;
    // Whether the element is shown, as the scene holds it: its Render item's mark.
    virtual bool Shown(SceneElement element) = 0;
    virtual void ShowWindow(int command) = 0;
    virtual void OnFullScreen() = 0;
    virtual void OnHideMenu() = 0;
    virtual void SetPolygonMode(bool wireframe) = 0;
    virtual void EnableSound(int on) = 0;
    virtual void EnableMusic(int on) = 0;
    virtual void ShowAboutBox() = 0;
    virtual void CheckMenuItem(UINT id, bool checked) = 0;
};

// Carries out the command; false when the id is not a menu command.
bool ExecuteCommand(UINT id, CommandTarget& target);
