// The switch, the text field and the tab bar as a player meets them on the runtime's virtual clock,
// and the driver's `type` and `key backspace` reaching the field.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/display/Display.h"
#include "engine/display/ScrollView.h"
#include "engine/display/Slider.h"
#include "engine/display/Switch.h"
#include "engine/display/TabBar.h"
#include "engine/display/TextField.h"
#include "engine/runtime/Driver.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

std::shared_ptr<ImageSheet> toggles() {
    return ImageSheet::grid("images/settings/toggles.png", 121, 64, 2, 121);
}

Slider& plainSlider(Group& parent, double x, double y, double width, double value) {
    return newSlider(parent, x, y, width, value, Paint::solid({0, 0, 0, 1}), Paint::solid({1, 1, 0, 1}),
                     Paint::solid({1, 1, 1, 1}));
}

TEST(Slider, TheKnobFollowsTheFingerWithinTheEndsAndTheReleaseIsHeardOnce) {
    Runtime rt;
    // A 400-wide track from x 100, inside a group moved and doubled: the finger is followed exactly.
    Group& g = newGroup(rt.stage().root());
    g.x = 20, g.y = 10, g.xScale = g.yScale = 2;
    Slider& s = plainSlider(g, 40, 150, 200, 0.25);  // on the canvas: x 100 .. 500, y 310
    std::vector<double> changes, releases;
    s.onChange([&](Slider& sl) { changes.push_back(sl.value()); });
    s.onRelease([&](Slider& sl) { releases.push_back(sl.value()); });
    struct Step {
        TouchPhase phase;
        double x, y;
        double value;
    } steps[] = {
        {TouchPhase::Began, 300, 310, 0.5},   // a touch on the track jumps there
        {TouchPhase::Moved, 400, 360, 0.75},  // the finger may wander off the track's line
        {TouchPhase::Moved, 900, 310, 1},     // past the right end: full
        {TouchPhase::Moved, -50, 310, 0},     // past the left end: nothing
        {TouchPhase::Ended, 140, 310, 0.1},
        {TouchPhase::Moved, 300, 310, 0.1},  // lifted: later moves are not its own
    };
    for (const Step& step : steps) {
        rt.touch(step.phase, step.x, step.y);
        EXPECT_DOUBLE_EQ(s.value(), step.value) << step.x;
    }
    EXPECT_EQ(changes, (std::vector<double>{0.5, 0.75, 1, 0, 0.1}));
    EXPECT_EQ(releases, (std::vector<double>{0.1}));
    // A touch beside it (well below the track) is not its own.
    rt.tap(300, 420);
    EXPECT_DOUBLE_EQ(s.value(), 0.1);
    s.setValue(2);
    EXPECT_DOUBLE_EQ(s.value(), 1);
    s.setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(s.value(), 0);
    EXPECT_EQ(releases.size(), 1u) << "setValue tells nobody";
}

TEST(Slider, InAListTheFingerMovesTheKnobNotTheList) {
    Runtime rt;
    ScrollViewOptions o;
    o.width = 600, o.height = 300, o.scrollHeight = 1000;
    ScrollView& list = newScrollView(rt.stage().root(), rt.frames(), 0, 0, o);
    Slider& s = plainSlider(list.content(), 100, 100, 400, 0.5);
    rt.touch(TouchPhase::Began, 300, 100);
    for (int i = 1; i <= 10; ++i) {
        rt.stepFrame();
        rt.touch(TouchPhase::Moved, 300 + 10 * i, 100 - 15 * i);  // right and up, as a thumb goes
    }
    rt.touch(TouchPhase::Ended, 400, -50);
    rt.advance(500);
    EXPECT_DOUBLE_EQ(s.value(), 0.75);
    EXPECT_DOUBLE_EQ(list.scrollY(), 0);
}

TEST(Switch, ATapFlipsItAndTellsTheNewStateSetStateTellsNobody) {
    Runtime rt;
    Switch& s = newSwitch(rt.stage().root(), toggles(), 300, 200, true);
    std::vector<bool> heard;
    s.onPress([&heard](Switch& sw) { heard.push_back(sw.isOn()); });
    EXPECT_EQ(s.face().frame(), 1);
    EXPECT_DOUBLE_EQ(s.contentBounds().width(), 121);
    rt.tap(300, 200);
    EXPECT_FALSE(s.isOn());
    EXPECT_EQ(s.face().frame(), 2);
    rt.tap(300 + 55, 200 + 30);  // inside its corner
    EXPECT_TRUE(s.isOn());
    rt.tap(300 + 70, 200);  // beside it
    s.setState(false);
    EXPECT_EQ(s.face().frame(), 2);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(Switch, ADragAcrossItInAListScrollsTheListAndFlipsNothing) {
    Runtime rt;
    ScrollViewOptions o;
    o.width = 400, o.height = 300, o.scrollHeight = 1000;
    ScrollView& list = newScrollView(rt.stage().root(), rt.frames(), 0, 0, o);
    Switch& s = newSwitch(list.content(), toggles(), 200, 150, true);
    int presses = 0;
    s.onPress([&presses](Switch&) { ++presses; });
    rt.drag(200, 150, 200, 50, 300);
    rt.advance(1000);
    EXPECT_GT(list.scrollY(), 0);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(s.isOn());
}

TEST(CutUtf8, NeverEndsInsideACharacter) {
    struct Case {
        std::string text;
        size_t bytes;
        std::string cut;
    };
    for (const Case& c : {Case{"Lucky", 15, "Lucky"}, Case{"ABCDEFGHIJKLMNOP", 15, "ABCDEFGHIJKLMNO"},
                          Case{"ééééééééé", 15, "ééééééé"},                // 2-byte letters: 14 bytes kept
                          Case{"abcdefghijklm€", 15, "abcdefghijklm"},     // a 3-byte sign at bytes 14-16
                          Case{"abcdefghijkl🦊", 15, "abcdefghijkl"},    // a 4-byte one at 13-16
                          Case{"abcdefghijk🦊", 15, "abcdefghijk🦊"},  // ends exactly at 15
                          Case{"", 15, ""}, Case{"é", 1, ""}}) {
        EXPECT_EQ(cutUtf8(c.text, c.bytes), c.cut) << c.text;
    }
}

struct Field {
    Runtime rt;
    TextField* field = nullptr;
    std::vector<std::string> heard;
    Field() {
        field = &newTextField(rt.stage().root(), rt.frames(), 100, 300, 300, 40, "system-bold", 22);
        field->onEdit([this](TextField&, const EditEvent& e) {
            static const char* names[] = {"began", "editing", "ended", "submitted"};
            heard.push_back(std::string(names[static_cast<int>(e.phase)]) + " " + e.text);
        });
    }
};

TEST(TextField, ATapGivesItTheKeyboardAndTypingAndBackspaceEditIt) {
    Field f;
    EXPECT_FALSE(f.rt.typeText("x"));  // nobody has the keyboard yet
    EXPECT_FALSE(f.rt.textInputActive());
    f.rt.tap(200, 300);
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_TRUE(f.rt.textInputActive());
    EXPECT_TRUE(f.rt.typeText("Zoë"));
    EXPECT_TRUE(f.rt.typeText(" 🦊"));
    EXPECT_EQ(f.field->text(), "Zoë 🦊");
    EXPECT_TRUE(f.rt.key("backspace"));  // the fox goes whole: four bytes
    EXPECT_EQ(f.field->text(), "Zoë ");
    f.rt.key("backspace"), f.rt.key("backspace");
    EXPECT_EQ(f.field->text(), "Zo");          // and the ë with its two
    EXPECT_TRUE(f.rt.typeText("e\n\t\x7f!"));  // no line breaks or control characters in one line
    EXPECT_EQ(f.field->text(), "Zoe!");
    EXPECT_TRUE(f.rt.key("return"));
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_FALSE(f.rt.key("backspace"));  // an unhandled key again once the field let go
    EXPECT_EQ(f.heard, (std::vector<std::string>{"began ", "editing Zoë", "editing Zoë 🦊", "editing Zoë ",
                                                 "editing Zo\xc3\xab", "editing Zo", "editing Zoe!",
                                                 "submitted Zoe!", "ended Zoe!"}));
}

TEST(TextField, TheCaretBlinksWhileFocusedAndTheEndStaysInView) {
    Field f;
    f.rt.advance(100);
    EXPECT_FALSE(f.field->caret().isVisible);
    f.field->focus();
    f.rt.advance(100);
    EXPECT_TRUE(f.field->caret().isVisible);
    int lit = 0, dark = 0;
    for (int i = 0; i < 120; ++i) {
        f.rt.stepFrame();
        (f.field->caret().isVisible ? lit : dark)++;
    }
    EXPECT_GT(lit, 40);
    EXPECT_GT(dark, 40);
    // A text wider than the field slides left: its end and the caret stay inside the box.
    f.rt.typeText(std::string(60, 'W'));
    const Bounds box = f.field->contentBounds();
    const Bounds caret = f.field->caret().contentBounds();
    EXPECT_LE(caret.xMax, box.xMax);
    EXPECT_GE(caret.xMin, box.xMin);
    EXPECT_LT(f.field->label().contentBounds().xMin, box.xMin);
}

TEST(TextField, ARemovedFieldOrAnotherOneTakesTheKeyboardAway) {
    Field f;
    TextField& other = newTextField(f.rt.stage().root(), f.rt.frames(), 100, 400, 300, 40, "system", 22);
    f.field->focus();
    other.focus();
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_TRUE(other.isFocused());
    f.rt.typeText("a");
    EXPECT_EQ(other.text(), "a");
    EXPECT_EQ(f.field->text(), "");
    other.removeSelf();
    EXPECT_FALSE(f.rt.textInputActive());
    EXPECT_FALSE(f.rt.typeText("b"));
    f.rt.advance(100);  // its frame tick went with it
}

TEST(TextField, TheDriverTypesIntoTheFocusedFieldAndPressesBackspace) {
    Field f;
    std::ostringstream out;
    Driver d(f.rt, out);
    std::string error;
    EXPECT_FALSE(d.runLine("type Lucky", error));
    EXPECT_NE(error.find("no text field has the keyboard"), std::string::npos) << error;
    ASSERT_TRUE(d.runLine("tap 200 300", error)) << error;
    ASSERT_TRUE(d.runLine("type Lucky  Star #1", error)) << error;
    EXPECT_EQ(f.field->text(), "Lucky  Star #1");  // spaces and '#' typed as they stand
    ASSERT_TRUE(d.runLine("key backspace", error)) << error;
    ASSERT_TRUE(d.runLine("key backspace", error)) << error;
    EXPECT_EQ(f.field->text(), "Lucky  Star ");
    EXPECT_FALSE(d.runLine("type", error));
    ASSERT_TRUE(d.runLine("type   ", error));  // the rest after the one separating space: two spaces
    EXPECT_EQ(f.field->text(), "Lucky  Star   ");
}

TEST(TabBar, ATapSelectsATabAndTellsItsIndexAndId) {
    Runtime rt;
    TabBarOptions o;
    o.width = 600, o.height = 60;
    TabBar& bar = newTabBar(rt.stage().root(), 60, 1200,
                            {{"store", "Store"}, {"log", "Log"}, {"machine", "Machine"}}, o, 2);
    std::vector<std::string> heard;
    bar.onSelect([&heard](int i, const std::string& id) { heard.push_back(std::to_string(i) + id); });
    EXPECT_EQ(bar.selected(), 2);
    EXPECT_EQ(bar.selectedId(), "log");
    rt.tap(60 + 100, 1230);  // the first third
    rt.tap(60 + 500, 1230);  // the last
    rt.tap(60 + 500, 1230);  // again: told again
    bar.setSelected(1);
    bar.setSelected(9);  // out of range: ignored
    EXPECT_EQ(bar.selected(), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"1store", "3machine", "3machine"}));
    EXPECT_NE(bar.findById("tab_machine"), nullptr);
    EXPECT_NE(bar.findById("tab_store")->fill, bar.findById("tab_log")->fill);
}

}  // namespace
