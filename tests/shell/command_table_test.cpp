// The menu bar's items, ids and first marks, and what every command does to the window's
// state and marks, run on a recording target.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "audio/tonalink/com_types.h"
#include "audio/tonalink/exception.h"

namespace {

struct Item {
    std::string popup;
    std::string text;
    UINT id;
    bool checked;
    bool plain = false;  // drawn with no check box: a command that never carries a mark
};

TEST(CommandTable, MenuBarItemsIdsAndFirstMarks) {
    const std::vector<Item> expected = {
        {"&Render", "&Sky", 40001, true},
        {"&Render", "&Terrain", 40002, true},
        {"&Render", "&Ocean", 40003, true},
        {"&Render", "&Palms", 40004, true},
        {"&Render", "&Raft", 40005, true},
        {"&Render", "&Crates", 40006, true},
        {"&Render", "Se&agulls", 40007, true},
        {"&Screen mode", "&Maximized", 40008, false},
        {"&Screen mode", "&Normal", 40009, true},
        {"&Screen mode", "&Full Screen (ALT + ENTER)", 40010, false},
        {"&Screen mode", "&Hide Menu (F1)", 40018, false, true},
        {"R&endering model", "&Wireframe", 40011, false},
        {"R&endering model", "&Solid", 40012, true},
        {"S&ound", "&Sound on", 40013, true},
        {"S&ound", "S&ound off", 40014, false},
        {"&Music", "&Music on", 40015, false},
        {"&Music", "M&usic off", 40016, true},
        {"&About", "&About", 40017, false, true},
    };
    std::vector<Item> actual;
    for (const platform::MenuPopupDesc& popup : MainMenu()) {
        for (const platform::MenuItemDesc& item : popup.items) {
            actual.push_back({std::string(popup.text), std::string(item.text), item.id, item.checked,
                              item.kind == platform::MenuItemKind::Plain});
        }
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(actual[i].popup, expected[i].popup);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].checked, expected[i].checked);
        EXPECT_EQ(actual[i].plain, expected[i].plain);
    }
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
