// The menu bar as the user finds it (every item a command, its label, its first mark) and what
// every command does to the window's state and marks, run on a recording target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "audio/tonalink/com_types.h"
#include "audio/tonalink/exception.h"

namespace {

// Records what a command does, with the scene's shown flags and the window's marks as state.
class RecordingTarget final : public CommandTarget {
public:
    RecordingTarget() {
        for (const platform::MenuPopupDesc& popup : MainMenu()) {
            for (const platform::MenuItemDesc& item : popup.items) marks[item.id] = item.checked;
        }
    }
    // As the scene does: the element's flag first, then its sound.
    void ToggleElement(SceneElement element) override {
        const int index = static_cast<int>(element);
        calls.push_back("ToggleElement(" + std::to_string(index) + ")");
        flags[index] = !flags[index];
        FailSoundIfAsked();
    }
    bool Shown(SceneElement element) override { return flags[static_cast<int>(element)] != 0; }
    void ShowWindow(int command) override { calls.push_back("ShowWindow(" + std::to_string(command) + ")"); }
    void OnFullScreen() override { calls.push_back("OnFullScreen"); }
    void OnHideMenu() override { calls.push_back("OnHideMenu"); }
    void SetPolygonMode(bool wireframe) override { calls.push_back(wireframe ? "GL_LINE" : "GL_FILL"); }
    void EnableSound(int on) override {
        calls.push_back("EnableSound(" + std::to_string(on) + ")");
        FailSoundIfAsked();
    }
    void EnableMusic(int on) override {
        calls.push_back("EnableMusic(" + std::to_string(on) + ")");
        FailSoundIfAsked();
    }
    // The soundscape refusing, as the scene's commands pass it on after setting their flags.
    void FailSoundIfAsked() {
        if (soundFails) throw tonalink::CDMusicException("CPerformance::Stop()", tonalink::DM_FAILED, 179);
    }
    void ShowAboutBox() override { calls.push_back("About"); }
    void CheckMenuItem(UINT id, bool checked) override { marks[id] = checked; }

    bool soundFails = false;
    std::vector<std::string> calls;
    int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    std::map<UINT, bool> marks;
};

// Every item of the menu bar, in order, with its pop-up.
struct ShownItem {
    std::string popup;
    platform::MenuItemDesc item;
};
std::vector<ShownItem> MenuItems() {
    std::vector<ShownItem> items;
    for (const platform::MenuPopupDesc& popup : MainMenu()) {
        for (const platform::MenuItemDesc& item : popup.items) items.push_back({std::string(popup.text), item});
    }
    return items;
}

// The letter a label underlines ('&' before it), or 0 when it has none or more than one.
char Mnemonic(std::string_view label) {
    const std::size_t at = label.find('&');
    if (at == std::string_view::npos || at + 1 >= label.size() || label.find('&', at + 1) != std::string_view::npos)
        return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(label[at + 1])));
}

TEST(CommandTable, EveryItemIsACommandOnceAndEveryCommandIsInTheMenu) {
    std::set<UINT> ids;
    for (const ShownItem& shown : MenuItems()) {
        SCOPED_TRACE(shown.item.text);
        EXPECT_TRUE(FindCommand(shown.item.id).has_value());
        EXPECT_TRUE(ids.insert(shown.item.id).second) << "a second item with id " << shown.item.id;
    }
    for (const CommandRow& row : CommandTable()) EXPECT_EQ(ids.count(row.id), 1u) << row.id;
    // The command ids that reach the window are 40001 to 40018, each once.
    ASSERT_EQ(ids.size(), 18u);
    EXPECT_EQ(*ids.begin(), 40001u);
    EXPECT_EQ(*ids.rbegin(), 40018u);
}

TEST(CommandTable, EveryPopupAndItemUnderlinesALetterOfItsOwn) {
    std::set<char> popups;
    for (const platform::MenuPopupDesc& popup : MainMenu()) {
        SCOPED_TRACE(popup.text);
        const char letter = Mnemonic(popup.text);
        EXPECT_NE(letter, 0);
        EXPECT_TRUE(popups.insert(letter).second) << "Alt+" << letter << " opens two pop-ups";
        std::set<char> items;
        for (const platform::MenuItemDesc& item : popup.items) {
            const char itemLetter = Mnemonic(item.text);
            EXPECT_NE(itemLetter, 0) << item.text;
            EXPECT_TRUE(items.insert(itemLetter).second) << item.text;
        }
    }
}

// Each label as the menu shows it, found by what choosing the item does: the label the user
// reads must name what happens, and the accelerators it announces are those of the commands
// the keys run.
TEST(CommandTable, EachLabelNamesWhatItsCommandDoes) {
    struct Label {
        const char* does;  // what the recording target saw
        const char* popup;
        const char* label;
    };
    const Label labels[] = {
        {"ToggleElement(0)", "&Render", "&Sky"},
        {"ToggleElement(1)", "&Render", "&Terrain"},
        {"ToggleElement(2)", "&Render", "&Ocean"},
        {"ToggleElement(3)", "&Render", "&Palms"},
        {"ToggleElement(4)", "&Render", "&Raft"},
        {"ToggleElement(5)", "&Render", "&Crates"},
        {"ToggleElement(6)", "&Render", "Se&agulls"},
        {"ShowWindow(3)", "&Screen mode", "&Maximized"},
        {"ShowWindow(1)", "&Screen mode", "&Normal"},
        {"OnFullScreen", "&Screen mode", "&Full Screen (ALT + ENTER)"},
        {"OnHideMenu", "&Screen mode", "&Hide Menu (F1)"},
        {"GL_LINE", "R&endering model", "&Wireframe"},
        {"GL_FILL", "R&endering model", "&Solid"},
        {"EnableSound(1)", "S&ound", "&Sound on"},
        {"EnableSound(0)", "S&ound", "S&ound off"},
        {"EnableMusic(1)", "&Music", "&Music on"},
        {"EnableMusic(0)", "&Music", "M&usic off"},
        {"About", "&About", "&About"},
    };
    std::set<std::string> seen;
    for (const ShownItem& shown : MenuItems()) {
        SCOPED_TRACE(shown.item.text);
        RecordingTarget target;
        ASSERT_TRUE(ExecuteCommand(shown.item.id, target));
        ASSERT_EQ(target.calls.size(), 1u);
        const std::string& does = target.calls[0];
        const auto label =
            std::find_if(std::begin(labels), std::end(labels), [&](const Label& l) { return does == l.does; });
        ASSERT_NE(label, std::end(labels)) << "an item that does " << does;
        EXPECT_EQ(shown.popup, label->popup) << does;
        EXPECT_EQ(shown.item.text, label->label) << does;
        EXPECT_TRUE(seen.insert(does).second) << "two items do " << does;
    }
    EXPECT_EQ(seen.size(), std::size(labels));
}

// The marks the bar starts with are those of the state the program starts in: every element
// shown, the window normal, filled polygons, sound on, music off. Commands that ask for that
// state change no mark; Hide Menu and About carry none.
TEST(CommandTable, FirstMarksAgreeWithTheStartingState) {
    RecordingTarget target;
    const std::map<UINT, bool> first = target.marks;
    for (UINT id : {ID_SCREEN_NORMAL, ID_MODEL_SOLID, ID_SOUND_ON, ID_MUSIC_OFF}) ExecuteCommand(id, target);
    EXPECT_EQ(target.marks, first);
    for (const ShownItem& shown : MenuItems()) {
        const std::optional<CommandRow> row = FindCommand(shown.item.id);
        ASSERT_TRUE(row.has_value());
        if (row->action == CommandAction::ToggleElement) EXPECT_TRUE(shown.item.checked) << shown.item.text;
        if (row->action == CommandAction::FullScreen) EXPECT_FALSE(shown.item.checked) << "the window starts windowed";
        const bool neverMarked = row->action == CommandAction::HideMenu || row->action == CommandAction::About;
        EXPECT_EQ(shown.item.kind == platform::MenuItemKind::Plain, neverMarked) << shown.item.text;
        if (neverMarked) EXPECT_FALSE(shown.item.checked) << shown.item.text;
    }
}

struct CommandCase {
    UINT id;
    std::vector<std::string> calls;
    std::map<UINT, bool> marksAfter;  // only the marks the command changes or must keep
};

TEST(CommandTable, EveryCommandsActionAndMarks) {
    const CommandCase cases[] = {
        {40001, {"ToggleElement(0)"}, {{40001, false}}},
        {40002, {"ToggleElement(1)"}, {{40002, false}}},
        {40003, {"ToggleElement(2)"}, {{40003, false}}},
        {40004, {"ToggleElement(3)"}, {{40004, false}}},
        {40005, {"ToggleElement(4)"}, {{40005, false}}},
        {40006, {"ToggleElement(5)"}, {{40006, false}}},
        {40007, {"ToggleElement(6)"}, {{40007, false}}},
        {40008, {"ShowWindow(3)"}, {{40008, true}, {40009, false}}},
        {40009, {"ShowWindow(1)"}, {{40008, false}, {40009, true}}},
        {40010, {"OnFullScreen"}, {{40010, false}}},  // its mark is the window's business
        {40018, {"OnHideMenu"}, {{40018, false}}},
        {40011, {"GL_LINE"}, {{40011, true}, {40012, false}}},
        {40012, {"GL_FILL"}, {{40011, false}, {40012, true}}},
        {40013, {"EnableSound(1)"}, {{40013, true}, {40014, false}}},
        {40014, {"EnableSound(0)"}, {{40013, false}, {40014, true}}},
        {40015, {"EnableMusic(1)"}, {{40015, true}, {40016, false}}},
        {40016, {"EnableMusic(0)"}, {{40015, false}, {40016, true}}},
        {40017, {"About"}, {{40017, false}}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingTarget target;
        ASSERT_TRUE(ExecuteCommand(c.id, target));
        EXPECT_EQ(target.calls, c.calls);
        for (const auto& [id, checked] : c.marksAfter) EXPECT_EQ(target.marks[id], checked) << "mark of " << id;
    }
    EXPECT_EQ(CommandTable().size(), std::size(cases));
}

TEST(CommandTable, RenderToggleTwiceRestoresFlagAndMark) {
    RecordingTarget target;
    ExecuteCommand(40003, target);
    EXPECT_EQ(target.flags[2], 0);
    ExecuteCommand(40003, target);
    EXPECT_EQ(target.flags[2], 1);
    EXPECT_TRUE(target.marks[40003]);
}

TEST(CommandTable, ToggleFollowsTheFlagNotTheMark) {
    RecordingTarget target;
    target.marks[40005] = false;  // a mark out of step with its flag
    ExecuteCommand(40005, target);
    EXPECT_EQ(target.flags[4], 0);
    EXPECT_FALSE(target.marks[40005]);
}

TEST(CommandTable, AFailingSoundLeavesTheCommandDoneAndTheProgramRunning) {
    RecordingTarget target;
    target.soundFails = true;
    for (UINT id : {40001u, 40003u, 40005u, 40014u, 40013u, 40015u, 40016u}) {
        SCOPED_TRACE(id);
        EXPECT_NO_THROW(EXPECT_TRUE(ExecuteCommand(id, target)));
    }
    EXPECT_EQ(target.flags[0], 0);
    EXPECT_EQ(target.flags[2], 0);
    EXPECT_EQ(target.flags[4], 0);
    EXPECT_FALSE(target.marks[40003]);
    EXPECT_TRUE(target.marks[40013]);
    EXPECT_FALSE(target.marks[40014]);
    EXPECT_FALSE(target.marks[40015]);
    EXPECT_TRUE(target.marks[40016]);
}

TEST(CommandTable, UnknownIdsAreNotCommands) {
    RecordingTarget target;
    for (UINT id : {0u, 40000u, 40019u, 57665u}) EXPECT_FALSE(ExecuteCommand(id, target)) << id;
    EXPECT_TRUE(target.calls.empty());
}

}  // namespace
