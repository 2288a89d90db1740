// The console's view, bottom to top: a black background over the whole canvas (it stops every touch,
// so nothing of the machine is played through the console), the five tab layers, the tab bar, and
// the tapped icon's picture in the Debug Info layer's corner. Long lists (the store, the machine's
// tables, the log) sit in scroll views under the tab bar. A machine file that cannot be read stops
// the build after its toast, leaving the background alone; the back key still closes that.
#include "scenes/Debugger.h"

#include <algorithm>

#include "app/App.h"
#include "app/Events.h"
#include "app/Screens.h"
#include "engine/display/Canvas.h"
#include "engine/display/ScrollView.h"
#include "engine/display/TabBar.h"
#include "machine/Machine.h"
#include "machine/MachineFiles.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using engine::kCanvasHeight;
using engine::kCanvasWidth;

namespace debugger {

namespace {

// Lays out the machine's files, the saved store and the printed log as lists of coloured lines,
// beside buttons that arm features, send ad events and wipe the store. The functions in the
// debugger namespace turn JSON into Line records, and fillLines() places those as wrapped text.
// create() reads the files, builds all five layers and the bar, and only then picks a tab;
// selectTab() just switches visibility, so the lists keep showing what was true when the console
// opened. Actions on the game go through machine(), which may be null.
std::string valueText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return numberText(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump();
}

// Only a real boolean true counts. A missing key, a record that is not an object, or a value such
// as 1 or "true" all read as false.
bool flag(const Json& record, const char* key) {
    if (!record.is_object()) return false;
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Anything but an array under the key counts as 0, so a file lacking the table still gives a line.
size_t countOf(const Json& record, const char* key) {
    if (!record.is_object()) return 0;
    auto it = record.find(key);
    return it != record.end() && it->is_array() ? it->size() : 0;
}

// Returns a reference into `record`, or to one shared null when the key or the object is absent,
// so lookups can be chained without checks between them. The record must outlive the result: never
// pass a temporary and keep what comes back.
const Json& member(const Json& record, const char* key) {
    static const Json kNull;
    if (!record.is_object()) return kNull;
    auto it = record.find(key);
    return it == record.end() ? kNull : *it;
}

// Strings get a space on both sides because payoutAmounts() joins the parts of an inner array with
// nothing between them. Null, arrays and objects add no text.
std::string amountPart(const Json& v) {
    if (v.is_number()) return comma_value(v.get<double>());
    if (v.is_string()) return " " + v.get<std::string>() + " ";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return {};
}

}  // namespace

// Pads to two digits for alignment: 7 gives "07", 12 stays "12", and 100 keeps its three digits.
std::string twoDigitIndex(size_t i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Outer entries are separated by commas while the parts of an inner array run together: [[3, "x",
// 50], 100] reads "3 x 50, 100". An entry that is no array is shown as a single amount.
std::string payoutAmounts(const Json& entry) {
    if (!entry.is_array()) return amountPart(entry);
    std::string out;
    bool first = true;
    for (const Json& e : entry) {
        if (!first) out += ", ";
        first = false;
        if (e.is_array()) {
            for (const Json& inner : e) out += amountPart(inner);
        } else {
            out += amountPart(e);
        }
    }
    return out;
}

// Rows are matched by position: entry i of winAmounts belongs to entry i of reelIcons, and the
// same number, counted from 1, names the picture showIcon() loads. Missing or mistyped tables
// shorten the list instead of failing.
std::vector<Line> debugInfoLines(const Json& reelData, const Json& machineData, const Json& winningCombos) {
    std::vector<Line> out;
    const Json& icons = member(reelData, "reelIcons");
    // Each flag adds 0 or 1 on its own, so an icon carrying two flags is counted in both totals.
    size_t bonus = 0, wild = 0, scatter = 0;
    if (icons.is_array())
        for (const Json& icon : icons)
            bonus += flag(icon, "isBonus"), wild += flag(icon, "isWild"), scatter += flag(icon, "isScatter");
    out.push_back({"Total Paylines: " + std::to_string(countOf(winningCombos, "paylines")), kWhite});
    out.push_back({"Total Reel Icons: " + std::to_string(icons.is_array() ? icons.size() : 0), kWhite});
    // The third value is the icon number, where 0 means the line cannot be tapped, and the fourth
    // asks for an indent.
    out.push_back({"- Bonus Icons: " + std::to_string(bonus), kWhite, 0, true});
    out.push_back({"- Wild Icons: " + std::to_string(wild), kWhite, 0, true});
    out.push_back({"- Scatter Icons: " + std::to_string(scatter), kWhite, 0, true});
    const Json& reels = member(machineData, "reels");
    const Json& needed = member(reels, "scatterIconsNeeded");
    out.push_back(
        {"Scatter Icons Needed for Respins: " + (needed.is_null() ? "" : valueText(needed)), kWhite});
    const Json& after = member(reels, "miniGameAfterXSpins");
    // A file without this value still gets its line, in red so that the gap stands out.
    out.push_back({"Minigame After X Spins: " + (after.is_null() ? "" : valueText(after)),
                   after.is_null() ? kRed : kWhite});
    out.push_back({"Payouts: (tap on reel num to see it)", kWhite});
    const Json& amounts = member(winningCombos, "winAmounts");
    if (amounts.is_array()) {
        for (size_t i = 1; i <= amounts.size(); ++i) {
            std::string text = "- Reel " + twoDigitIndex(i) + ":  " + payoutAmounts(amounts[i - 1]);
            // With more amounts than icons the extra rows get a null here and so no tag. The
            // conditional yields a copy, which the const reference keeps alive to the end of the
            // pass.
            const Json& icon = icons.is_array() && i <= icons.size() ? icons[i - 1] : Json();
            // One tag at most, in the order wild, bonus, scatter, though the totals above count
            // every flag.
            if (flag(icon, "isWild"))
                text += " | ~~~WILD ICON~~~";
            else if (flag(icon, "isBonus"))
                text += " | ~~~BONUS ICON~~~";
            else if (flag(icon, "isScatter"))
                text += " | ~~~SCATTER ICON~~~";
            // Even rows are grey to stripe the list, and the number i makes the row open that
            // icon's picture.
            out.push_back({std::move(text), i % 2 == 0 ? kGrey : kWhite, static_cast<int>(i)});
        }
    }
    out.push_back({"Reel Odds: (tap on reel num to see it)", kWhite});
    if (icons.is_array()) {
        for (size_t i = 1; i <= icons.size(); ++i) {
            // The odds shown are those held by each icon in the reel data; the separate odds file
            // is not passed to this function.
            const Json& odds = member(icons[i - 1], "odds");
            out.push_back(
                {"- Reel " + twoDigitIndex(i) + " Odds:  " + (odds.is_null() ? "" : valueText(odds)),
                 i % 2 == 0 ? kGrey : kWhite, static_cast<int>(i)});
        }
    }
    return out;
}

// `now` must be in seconds, like the stored times it is compared with. One level of nesting is
// opened out into indented lines; anything deeper is printed as raw JSON by valueText().
std::vector<Line> storeLines(const Json& store, int64_t now) {
    std::vector<Line> out;
    if (!store.is_object()) return out;
    auto colour = [&out](const Json& v) {
        if (v.is_boolean() && v.get<bool>()) return kGreen;
        return out.size() % 2 == 1 ? kGrey : kWhite;
    };
    const double at = static_cast<double>(now);
    for (auto it = store.begin(); it != store.end(); ++it) {
        const std::string& name = it.key();
        const Json& v = it.value();
        if (v.is_object()) {
            // A nested record gets a heading line, then its fields. It takes the plain stripe, as
            // an object has no true or false to colour.
            out.push_back({name + ":", out.size() % 2 == 1 ? kGrey : kWhite});
            for (auto inner = v.begin(); inner != v.end(); ++inner)
                out.push_back(
                    {inner.key() + "  :  " + valueText(inner.value()), colour(inner.value()), 0, true});
            continue;
        }
        std::string text = name + ":  " + valueText(v);
        if (v.is_number()) {
            const double value = v.get<double>();
            if (name == "bonusTimer" || name == "bonusWaitTime")
                text += " (" + number_format((value - at) / 3600, 2) + " Hours)";
            // A moment already reached shows 0 minutes, whereas the hour figures above may go
            // negative. With 90 seconds to go this gives 1.5 minutes.
            if (name == "doubleCredits" || name == "vunglePopupTimer")
                text += value <= at ? std::string(" (0 Minutes Remaining)")
                                    : " (" + number_format((value - at) / 60, 2) + " Minutes Remaining)";
        }
        out.push_back({std::move(text), colour(v)});
    }
    return out;
}

}  // namespace debugger

namespace {

using debugger::Line;

constexpr double kLineSize = 20, kLeft = 20, kIndent = 30, kListWidth = kCanvasWidth - 2 * kLeft;

// A plain button: a rounded box with its label; the box carries `id`.
Group& button(Group& parent, const std::string& label, double x, double y, double w, const std::string& id,
              std::function<void()> onTap) {
    // The tap listener sits on the group so that box and label both answer. The ids sit on the
    // children: the box has `id`, the text `id` plus "Label", which is how buildSpecials() finds
    // its countdown text.
    Group& g = newGroup(parent);
    RoundedRect& box = newRoundedRect(g, x, y, w, 56, 10);
    box.setFillColor(0.22f, 0.24f, 0.32f);
    box.strokeWidth = 2;
    box.setStrokeColor(0.55f, 0.58f, 0.7f);
    box.id = id;
    Text& t = newText(g, label, x, y, "system", 20);
    t.id = id + "Label";
    g.onTap([fn = std::move(onTap)](const TapEvent&) {
        fn();
        return true;
    });
    return g;
}

Text& heading(Group& parent, const std::string& text, double y) {
    Text& t = newText(parent, text, kLeft, y, "system", 28);
    t.anchorX = 0, t.anchorY = 0;
    t.setFillColor(1, 0.85f, 0.3f);
    return t;
}

// Lines one under the other from the top of `content`, each wrapped to the list; the list's height.
// Word wrapping leaves a word wider than the list (a long id, a list of names without spaces) to
// run off the screen's edge: such a word is broken onto further lines where it reaches the width.
// Measured in the list itself, so with the metrics it is drawn with.
std::string breakLongWords(Group& content, const std::string& text, double width) {
    // One hidden text object does all the measuring for this call. It has to use the font and size
    // that fillLines() draws with, or the breaks would land in the wrong places.
    Text& probe = newText(content, "", 0, 0, "system", kLineSize);
    probe.isVisible = false;
    auto widthOf = [&probe](const std::string& s) {
        probe.setText(s);
        return probe.width();
    };
    std::string out;
    size_t start = 0;
    // Each pass takes one word and the separator after it. For "ab cd" the words end at 2 and 5,
    // and start then becomes 6, past the end, which stops the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        std::string word = text.substr(start, end - start);
        // Every pass cuts at least one character off the word, so the loop ends even when the
        // width is too small for a single one.
        while (widthOf(word) > width) {
            // The longest head that fits (at least one character), cut at a character boundary.
            size_t cut = 0;
            for (size_t i = 1; i <= word.size(); ++i) {
                // In UTF-8 a byte of the form 10xxxxxx continues a character, so cutting in front
                // of it would split one. For a two-byte letter, length 1 is skipped and length 2
                // tried.
                if (i < word.size() && (static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
                // Until something has been accepted the width is not tested, which lets the first
                // character through however wide it is. After that the first head that is too wide
                // ends the search, and the one before it is kept.
                if (cut > 0 && widthOf(word.substr(0, i)) > width) break;
                cut = i;
            }
            out += word.substr(0, cut) + "\n";
            word.erase(0, cut);
        }
        out += word;
        // The separator goes back as it was, so runs of spaces and existing line breaks survive.
        if (end < text.size()) out += text[end];
        start = end + 1;
    }
    // The probe is a child of the list itself, so without this each line would leave a hidden
    // object behind.
    probe.removeSelf();
    return out;
}

// Returns the bottom of the last line plus padding, which callers pass on as the scroll height.
// Without a handler no line listens for taps, even one that carries an icon number.
double fillLines(Group& content, const std::vector<Line>& lines, const std::string& idPrefix,
                 const std::function<void(int icon)>& onIconLine = {}) {
    double y = 5;
    int n = 0;
    for (const Line& line : lines) {
        const double indent = line.indented ? kIndent : 0;
        // An indented line is narrower by its indent, so all lines end at the same right margin.
        // The same width serves for breaking words and for wrapping.
        const double width = kListWidth - indent;
        Text& t = newText(content, breakLongWords(content, line.text, width), kLeft + indent, y, "system",
                          kLineSize, width);
        t.anchorX = 0, t.anchorY = 0;
        t.fill = Paint::solid(line.color);
        t.id = idPrefix + std::to_string(++n);
        if (line.icon > 0 && onIconLine)
            t.onTap([onIconLine, icon = line.icon](const TapEvent&) {
                onIconLine(icon);
                return true;
            });
        // Advances by the wrapped height, so a line of three rows pushes the next one down
        // accordingly. The minimum keeps a full row for a text that measures less.
        y += std::max(t.height(), kLineSize) + 6;
    }
    return y + 20;
}

}  // namespace

// The factory holds `app` by reference, so the app must outlive every use of this registration.
void registerDebugger(SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kDebugger, [&app] { return std::make_unique<Debugger>(app); });
}

// Null when the console was opened over some other scene, so each caller has to test the result.
Machine* Debugger::machine() const {
    return dynamic_cast<Machine*>(parentScene());
}

// All or nothing: the four files are read into locals and moved into the members only after the
// last one has succeeded. The first failure returns at once and leaves the members as they were.
bool Debugger::readFiles(const std::string& levelPath) {
    Runtime& rt = app_.rt;
    MachineFiles files(rt.files(), levelPath, [&rt](const std::string& toast) { rt.toasts().show(toast); });
    auto reel = files.reelData();
    if (!reel) return false;
    auto odds = files.oddsData();
    if (!odds) return false;
    auto machine = files.machineData();
    if (!machine) return false;
    auto combos = files.winningCombos();
    if (!combos) return false;
    reelData_ = std::move(*reel), oddsData_ = std::move(*odds), machineData_ = std::move(*machine);
    winningCombos_ = std::move(*combos);
    return true;
}

void Debugger::create(const SceneParams& params) {
    Group& g = view();
    Rect& back = newRect(g, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    back.setFillColor(0, 0, 0);
    back.id = "debuggerBackground";
    back.blocksTouchesBelow = true;
    swallowTouches(back);
    const Json& path = params.data.contains("levelPath") ? params.data["levelPath"] : Json();
    // A levelPath that is absent or not a string falls back to the app's current machine name.
    levelPath_ = path.is_string() ? path.get<std::string>() : app_.machineName;
    if (!readFiles(levelPath_)) return;
    // The five layers, all built now; the tab bar picks the one shown.
    static constexpr const char* kIds[] = {"storetableLayer", "specialsLayer", "debugInfoLayer", "adsLayer",
                                           "printLayer"};
    // The order here is the order of the tabs: selectTab() shows layers_[i] for tab i + 1, and the
    // build calls below use the same positions.
    for (const char* id : kIds) {
        Group& layer = newGroup(g);
        layer.id = id;
        layers_.push_back(&layer);
    }
    buildStoretable(*layers_[0]);
    buildSpecials(*layers_[1]);
    buildDebugInfo(*layers_[2]);
    buildAds(*layers_[3]);
    buildPrint(*layers_[4]);
    std::vector<TabButton> tabs;
    static constexpr const char* kTabIds[] = {"storetable", "specials", "debugInfo", "ads", "print", "close"};
    // Ids and titles are paired by position, so the two arrays must be changed together. The last
    // tab, "close", has no layer.
    for (size_t i = 0; i < std::size(kTabs); ++i) tabs.push_back({kTabIds[i], kTabs[i]});
    TabBarOptions o;
    o.width = kCanvasWidth, o.height = kTabHeight, o.fontSize = 15;
    TabBar& bar = newTabBar(g, 0, 0, std::move(tabs), o, 1);
    bar.id = "debuggerTabs";
    bar.onSelect([this](int index, const std::string&) { selectTab(index); });
    built_ = true;
    // Must follow the layers and the bar, as it hides four of the layers and marks the tab. Until
    // this call all five are visible at once.
    selectTab(1);
}

void Debugger::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Did) return;
    // Listens only once the overlay is fully shown. Returning false for other keys leaves them
    // unhandled here.
    backKey_ = app_.rt.onKey(scope(), [this](const std::string& key) {
        if (key != "back") return false;
        backKey_.cancel();
        close();
        return true;
    });
}

// Reached from both the back key and the close tab; the flag turns a second request during the
// hide into a no-op.
void Debugger::close() {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, true);
}

void Debugger::selectTab(int index) {
    // Tabs count from 1, so an index equal to the number of tabs is the last one, which closes the
    // console and leaves the selection as it was.
    if (index == static_cast<int>(std::size(kTabs))) return close();
    if (index < 1 || index > static_cast<int>(layers_.size())) return;
    selected_ = index;
    for (size_t i = 0; i < layers_.size(); ++i)
        if (Group* l = layers_[i].get()) l->isVisible = static_cast<int>(i) + 1 == index;
    // Keeps the bar's mark in step when the change did not come from a tap on it, as with the
    // first selection in create().
    if (auto* bar = dynamic_cast<TabBar*>(view().findById("debuggerTabs"))) bar->setSelected(index);
}

void Debugger::buildStoretable(Group& layer) {
    ScrollViewOptions o;
    // The list stops 100 above the bottom to leave room for the Reset button, whose centre is 50
    // from the edge.
    o.width = kCanvasWidth, o.height = kCanvasHeight - kTop - 100;
    ScrollView& list = newScrollView(layer, app_.rt.frames(), 0, kTop, o);
    list.id = "storetableList";
    list.setScrollHeight(fillLines(list.content(),
                                   debugger::storeLines(app_.storeTable.json(), app_.rt.wallClock().now()),
                                   "storeLine"));
    button(layer, "Reset", kCanvasWidth / 2, kCanvasHeight - 50, 240, "resetStore", [this] { resetStore(); });
}

void Debugger::resetStore() {
    if (Machine* m = machine()) m->updateEverything();
    // The alert's answer captures the app rather than this screen, so it does not depend on the
    // console still being open.
    App* app = &app_;
    app_.rt.alerts().show("Reset Store Table?", "This will cause the app to exit", {"OK", "CANCEL"},
                          [app](int button) {
                              // Buttons are numbered from 1 in the order given, so 1 is OK; any
                              // other answer leaves the store as it is.
                              if (button != 1) return;
                              app->storeTable.replace(Json::object());
                              // The empty table is saved before the file is held below, so that
                              // this last write still goes through.
                              app->saveStore();
                              // The empty record is what the next launch must find: nothing this run
                              // does on its way out (the gift notification's type, a server reply) may
                              // write the old fields back.
                              app->loadsave.holdFile("gamestore.json");
                              app->isExiting = true;
                              app->rt.exit();
                          });
}

void Debugger::buildSpecials(Group& layer) {
    struct Special {
        const char* label;
        const char* id;
        bool* flag;
    };
    Machine* m = machine();
    // Each special gets its own slot of this array, so the buttons still flip and repaint without
    // a machine.
    bool* noMachine = noMachine_;  // without a machine beneath, the toggles have nothing to arm
    // The gift flag is not one of these hooks but an owed step in the machine's state, which is
    // why its row tests `m` and not `f`.
    MachineFlags* f = m ? &m->state().boolean : nullptr;
    const Special specials[] = {
        {"Next spin launch minigame", "specialMinigame", f ? &f->hooks.isDebugMinigame : &noMachine[0]},
        {"Next spin 5 in a row", "specialFiveRow", f ? &f->hooks.isDebugFiveRow : &noMachine[1]},
        {"Next spin gift popup", "specialGift",
         m ? &m->state().owed.flag(OwedSteps::Step::Gift) : &noMachine[2]},
        {"Next spin free spins", "specialFreeSpins", f ? &f->hooks.isDebugFreeSpins : &noMachine[3]},
        {"Next spin mega win", "specialMegaWin", f ? &f->hooks.isDebugMegaWin : &noMachine[4]},
    };
    double y = kTop + 60;
    for (const Special& s : specials) {
        Text& status = newText(layer, "", 520, y, "system", 24);
        status.anchorX = 0;
        status.id = std::string(s.id) + "Status";
        Ref<Text> statusRef = &status;
        auto paint = [statusRef](bool on) {
            if (Text* t = statusRef.get()) {
                t->setText(on ? "Enabled" : "Disabled");
                t->fill = Paint::solid(on ? debugger::kGreen : debugger::kRed);
            }
        };
        // Shows the flag as it stands now, so a special armed on an earlier visit and still
        // pending reads "Enabled".
        paint(*s.flag);
        // The flag lives in the machine, which stays for the whole run and so outlives this screen.
        bool* flagPtr = s.flag;
        button(layer, s.label, 250, y, 440, s.id, [flagPtr, paint] {
            *flagPtr = !*flagPtr;
            paint(*flagPtr);
        });
        y += 90;
    }
    Group& launch = button(layer, "Launch Notification", 250, y + 40, 440, "launchNotification",
                           [this] { launchNotification(); });
    notificationLabel_ = dynamic_cast<Text*>(launch.findById("launchNotificationLabel"));
}

void Debugger::launchNotification() {
    if (Machine* m = machine()) m->setupNotification(10);
    // A second tap restarts the countdown; without the cancel two timers would write to the same
    // label.
    notificationTimer_.cancel();
    notificationTimer_ = app_.rt.every(scope(), 1000, 10, [this](const TimerEvent& e) {
        // Ten ticks, one a second, to match the 10 passed to the machine: the tick with count 3
        // shows 7.
        const int left = 10 - e.count;
        if (Text* t = notificationLabel_.get()) t->setText("Launch Notification: " + std::to_string(left));
        app_.log.print({Json("Launch Notification tick"),
                        Json{{"count", e.count}, {"left", left}, {"time", app_.rt.now()}}});
    });
}

void Debugger::buildDebugInfo(Group& layer) {
    // Kept for showIcon(), which puts the picture on the layer and not in the list, so it stays in
    // its corner while the lines scroll.
    debugInfo_ = &layer;
    ScrollViewOptions o;
    o.width = kCanvasWidth, o.height = kCanvasHeight - kTop;
    ScrollView& list = newScrollView(layer, app_.rt.frames(), 0, kTop, o);
    list.id = "debugInfoList";
    list.setScrollHeight(fillLines(list.content(),
                                   debugger::debugInfoLines(reelData_, machineData_, winningCombos_),
                                   "debugLine", [this](int icon) { showIcon(icon); }));
}

void Debugger::showIcon(int icon) {
    // One picture at a time: the earlier one goes first. It may already have been tapped away,
    // hence the test.
    if (Image* old = icon_.get()) old->removeSelf();
    Group* layer = debugInfo_.get();
    if (!layer) return;
    // Uses the same level path the listed files were read from, so the picture belongs to the
    // table on screen even when that is not the app's current machine.
    Image& img =
        newImage(*layer, "machines/" + levelPath_ + "/images/reels/" + std::to_string(icon) + ".png");
    img.anchorX = 1, img.anchorY = 0;
    img.x = kCanvasWidth - 10, img.y = kTop + 10;
    img.id = "debugIcon";
    icon_ = &img;
    // The listener holds a reference to its own picture and not to icon_, so it can only ever
    // remove the one that was tapped.
    img.onTap([ref = Ref<Image>(&img)](const TapEvent&) {
        if (Image* i = ref.get()) i->removeSelf();
        return true;
    });
}

void Debugger::buildAds(Group& layer) {
    Runtime& rt = app_.rt;
    // The listeners below capture this pointer by value. They only emit events, so what happens
    // next is up to whoever listens for kAdListener.
    Runtime* r = &rt;
    double y = kTop + 20;
    heading(layer, "Admob", y);
    button(layer, "Show Admob Banner", kCanvasWidth / 2, y + 90, 420, "showBanner", [r] {
        r->events().emit(kAdListener, AdListenerEvent{"banner", "show"});
    });
    button(layer, "Hide Admob Banner", kCanvasWidth / 2, y + 170, 420, "hideBanner", [r] {
        r->events().emit(kAdListener, AdListenerEvent{"banner", "hide"});
    });
    y += 240;
    heading(layer, "Vungle", y);
    // Asked once, while the tab is built; the line does not change if a video becomes ready later.
    // Having no ad object counts as not ready.
    const bool ready = app_.adClass && app_.adClass->isVideoAdReady();
    Text& readyText = newText(layer, std::string("Is Video Ad Ready: ") + (ready ? "true" : "false"), kLeft,
                              y + 50, "system", 22);
    readyText.anchorX = 0, readyText.anchorY = 0;
    readyText.fill = Paint::solid(ready ? debugger::kGreen : debugger::kWhite);
    readyText.id = "videoReady";
    button(layer, "Show Vungle Video", kCanvasWidth / 2, y + 130, 420, "showVideo", [r] {
        r->events().emit(kAdListener, AdListenerEvent{"video", "show", "Debugger"});
    });
    y += 200;
    Text& ios =
        newText(layer, std::string("iOS: ") + (app_.isIOS ? "true" : "false"), kLeft, y, "system", 22);
    ios.anchorX = 0, ios.anchorY = 0;
    ios.id = "adsIOS";
    heading(layer, "Ad Codes Selected This Session", y + 50);
}

void Debugger::buildPrint(Group& layer) {
    // With no on-screen log, or an empty one, the layer stays bare and its tab shows just the
    // background.
    if (!app_.onScreenPrint) return;
    const auto& lines = app_.onScreenPrint->getPrintStatements();
    if (lines.empty()) return;
    constexpr double kInset = 20, kWidth = kCanvasWidth - 2 * kInset;
    ScrollViewOptions o;
    o.width = kWidth, o.height = 1000;
    o.background = Paint::solid({0.08f, 0.08f, 0.1f, 1});
    ScrollView& list = newScrollView(layer, app_.rt.frames(), kInset, kTop, o);
    list.id = "printList";
    double y = 5;
    int n = 0;
    for (const std::string& line : lines) {
        // Wrapped 10 narrower than the list, which leaves 5 free on either side. The next line
        // starts below the real wrapped height.
        Text& t = newText(list.content(), line, 5, y, "system", 16, kWidth - 10);
        t.anchorX = 0, t.anchorY = 0;
        t.fill = Paint::solid(debugger::kGreen);
        t.id = "printLine" + std::to_string(++n);
        y += t.height() + 5;
    }
    list.setScrollHeight(y);
}

}  // namespace slots
