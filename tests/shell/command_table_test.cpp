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
#include "scene/scene.h"

namespace {

// The scene's elements that have a Render item.
std::vector<ElementDecl> RenderElements() {
    std::vector<ElementDecl> listed;
    for (const ElementDecl& declared : CScene::Elements())
        if (declared.element) listed.push_back(declared);
    return listed;
}

UINT RenderCommand(SceneElement element) {
    for (const ElementDecl& declared : RenderElements())
        if (declared.element == element) return declared.command;
    return 0;
}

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
        flags[element] = !Shown(element);
        FailSoundIfAsked();
    }
    bool Shown(SceneElement element) override { return !flags.contains(element) || flags[element] != 0; }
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
    std::map<SceneElement, int> flags;  // every element shown until toggled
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
    // The command ids that reach the window run from 40001 without a gap, each once.
    ASSERT_GE(ids.size(), 18u);
    EXPECT_EQ(*ids.begin(), 40001u);
    EXPECT_EQ(*ids.rbegin(), 40000u + ids.size());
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
    std::vector<Label> labels = {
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
    // A Render item toggles the element whose name it reads, as the element declares it.
    std::vector<std::string> toggles;
    for (const ElementDecl& declared : RenderElements())
        toggles.push_back("ToggleElement(" + std::to_string(static_cast<int>(*declared.element)) + ")");
    for (std::size_t i = 0; i < toggles.size(); ++i)
        labels.push_back({toggles[i].c_str(), "&Render", RenderElements()[i].menuText});
    std::set<std::string> seen;
    for (const ShownItem& shown : MenuItems()) {
        SCOPED_TRACE(shown.item.text);
        RecordingTarget target;
        ASSERT_TRUE(ExecuteCommand(shown.item.id, target));
        ASSERT_EQ(target.calls.size(), 1u);
        const std::string& does = target.calls[0];
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return does == l.does; });
        ASSERT_NE(label, labels.end()) << "an item that does " << does;
        EXPECT_EQ(shown.popup, label->popup) << does;
        EXPECT_EQ(shown.item.text, label->label) << does;
        EXPECT_TRUE(seen.insert(does).second) << "two items do " << does;
    }
    EXPECT_EQ(seen.size(), labels.size());
}

// The Render pop-up lists every element of SceneElement once, in its order, under the element's
// own text and command id, marked as the element starts; each item toggles its element only,
// and its mark then follows what the scene shows.
TEST(CommandTable, RenderListsEveryElementInOrderAndTogglesIt) {
    const platform::MenuPopupDesc& render = MainMenu()[0];
    ASSERT_EQ(render.text, "&Render");
    const std::vector<ElementDecl> elements = RenderElements();
    ASSERT_EQ(render.items.size(), elements.size());
    ASSERT_FALSE(elements.empty());
    for (std::size_t i = 0; i < render.items.size(); ++i) {
        const platform::MenuItemDesc& item = render.items[i];
        SCOPED_TRACE(item.text);
        const auto declared = std::find_if(elements.begin(), elements.end(), [&](const ElementDecl& e) {
            return static_cast<std::size_t>(*e.element) == i;
        });
        ASSERT_NE(declared, elements.end()) << "no element " << i;
        EXPECT_EQ(item.text, declared->menuText);
        EXPECT_EQ(item.id, declared->command);
        EXPECT_EQ(item.checked, declared->shownAtStart);
        EXPECT_EQ(item.kind, platform::MenuItemKind::Check);

        RecordingTarget target;
        ASSERT_TRUE(ExecuteCommand(item.id, target));
        EXPECT_EQ(target.calls, std::vector<std::string>{"ToggleElement(" + std::to_string(i) + ")"});
        EXPECT_FALSE(target.marks[item.id]);
        ASSERT_TRUE(ExecuteCommand(item.id, target));
        EXPECT_TRUE(target.marks[item.id]);
    }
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
    // The Render toggles, one for each element, are above.
    const CommandCase cases[] = {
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
    EXPECT_EQ(CommandTable().size(), std::size(cases) + RenderElements().size());
}

TEST(CommandTable, RenderToggleTwiceRestoresFlagAndMark) {
    RecordingTarget target;
    const UINT ocean = RenderCommand(SceneElement::Ocean);
    ExecuteCommand(ocean, target);
    EXPECT_FALSE(target.Shown(SceneElement::Ocean));
    ExecuteCommand(ocean, target);
    EXPECT_TRUE(target.Shown(SceneElement::Ocean));
    EXPECT_TRUE(target.marks[ocean]);
}

TEST(CommandTable, ToggleFollowsTheFlagNotTheMark) {
    RecordingTarget target;
    const UINT raft = RenderCommand(SceneElement::Raft);
    target.marks[raft] = false;  // a mark out of step with its flag
    ExecuteCommand(raft, target);
    EXPECT_FALSE(target.Shown(SceneElement::Raft));
    EXPECT_FALSE(target.marks[raft]);
}

TEST(CommandTable, AFailingSoundLeavesTheCommandDoneAndTheProgramRunning) {
    RecordingTarget target;
    target.soundFails = true;
    const SceneElement looping[] = {SceneElement::Sky, SceneElement::Ocean, SceneElement::Raft};
    for (SceneElement element : looping) EXPECT_NO_THROW(EXPECT_TRUE(ExecuteCommand(RenderCommand(element), target)));
    for (UINT id : {40014u, 40013u, 40015u, 40016u}) {
        SCOPED_TRACE(id);
        EXPECT_NO_THROW(EXPECT_TRUE(ExecuteCommand(id, target)));
    }
    for (SceneElement element : looping) EXPECT_FALSE(target.Shown(element));
    EXPECT_FALSE(target.marks[RenderCommand(SceneElement::Ocean)]);
    EXPECT_TRUE(target.marks[40013]);
    EXPECT_FALSE(target.marks[40014]);
    EXPECT_FALSE(target.marks[40015]);
    EXPECT_TRUE(target.marks[40016]);
}

TEST(CommandTable, UnknownIdsAreNotCommands) {
    RecordingTarget target;
    // 40000 and 40019 lie just outside the used range of 40001 to 40018. An unknown id has to
    // return false without touching the target.
    for (UINT id : {0u, 40000u, 40019u, 57665u}) EXPECT_FALSE(ExecuteCommand(id, target)) << id;
    EXPECT_TRUE(target.calls.empty());
}

}  // namespace
