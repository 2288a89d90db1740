// The panel's view, bottom to top: the dim layer, the machine's panel, the spin-count chips under
// their caption, the stop rules (one band a rule under its gold frame, as the settings rows), the
// START button, the title plaque over the panel's top edge and the close button at its corner.
#include "scenes/AutoplayPanel.h"

#include <memory>
#include <vector>

#include "app/App.h"
#include "engine/display/Switch.h"
#include "machine/Machine.h"
#include "scenes/PlayerScreens.h"
#include "utilities/Format.h"
#include "utilities/PopupKit.h"
#include "utilities/ScreenArt.h"

namespace slots {

using namespace engine;

namespace {
// Shows the player's autoplay choices and lets them be changed on a private copy. create() loads
// the copy, rules_, from the store table and builds every control from it; from then on each tap
// writes straight into rules_. Steppers update their own text in place, while the spin chips are
// thrown away and rebuilt by showSpins() so that the highlight moves. Of the methods here only
// start() saves the copy, and it then hands it to the machine and hides the panel.
constexpr double kChipWidth = 100, kChipHeight = 72, kChipGap = 12, kChipsY = 275;
const Color kLight{1, 0.95f, 0.82f, 1}, kGold{1, 0.85f, 0.4f, 1}, kPlum{0.2f, 0.05f, 0.3f, 1};

// Where `value` stands on `list`; 0 when it is not there.
template <class T>
size_t indexOf(const std::vector<T>& list, T value) {
    // The comparison is exact, doubles included, so a value has to equal its list entry to the
    // last bit to be found.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return i;
    // A value missing from the ladder is treated as standing on the first entry: "+" then moves it
    // to the second entry and "-" does nothing.
    return 0;
}

// A round gold key with a plum sign on it (minus or plus), the sliders' knob in colour.
Group& stepKey(Group& parent, double x, double y, const std::string& sign, const std::string& id) {
    // The group's origin is the key's centre, so callers place it by its middle. The radii 29 and
    // 26 leave a rim 3 wide.
    Group& g = newGroup(parent);
    g.x = x, g.y = y;
    g.id = id;
    Circle& rim = newCircle(g, 0, 0, 29);
    rim.setFillColor(0.55f, 0.32f, 0.05f);
    Circle& key = newCircle(g, 0, 0, 26);
    key.fill = Paint::radial({1, 0.98f, 0.86f, 1}, {0.93f, 0.63f, 0.1f, 1});
    Text& t = newText(g, sign, 0, -3, "system-bold", 40, 0, TextAlign::Center);
    t.fill = Paint::solid(kPlum);
    return g;
}
}  // namespace

std::string AutoplayPanel::betsText(double bets) {
    return bets > 0 ? number_format(bets, 0) + "\u00d7 BET" : "OFF";
}

std::string AutoplayPanel::creditsText(double credits) {
    return credits > 0 ? number_format(credits, 0) : "OFF";
}

void AutoplayPanel::create(const SceneParams&) {
    Machine* machine = machineBelow(*this);
    const std::string folder = machine ? machine->folderName() : "";
    // Has to come before any control is built, since the chips, the steppers and the switch all
    // take their first look from rules_.
    rules_ = AutoplayRules::load(app_.storeTable);
    Group& g = view();
    swallowTouches(popups::dimLayer(g, 0.6));
    newImage(g, "machines/" + folder + "/images/modalBG.png", kCanvasWidth / 2, kPanelY);
    // The spin count.
    screenart::caption(g, "SPINS", kCanvasWidth / 2 - kRowWidth / 2 + 10, kChipsY - 62, 22);
    // The chips get a group of their own so that showSpins() can empty and refill it without
    // disturbing the other controls or their drawing order.
    chips_ = &newGroup(g);
    showSpins();
    // The stop rules, one band each.
    screenart::caption(g, "STOP WHEN", kCanvasWidth / 2 - kRowWidth / 2 + 10,
                       kFirstRowY - kRowHeight / 2 - 26, 22);
    const double left = kCanvasWidth / 2 - kRowWidth / 2;
    auto band = [&](size_t i, const std::string& title) {
        // Rows stand 126 apart, a height of 116 plus a gap of 10, so their centres are at 440,
        // 566, 692 and 818.
        const double y = kFirstRowY + static_cast<double>(i) * (kRowHeight + 10);
        popups::listRowBand(g, kCanvasWidth / 2, y, kRowWidth, kRowHeight, i).id =
            "autoplayRow" + std::to_string(i + 1);
        screenart::rowFrame(g, kCanvasWidth / 2, y, kRowWidth, kRowHeight);
        Text& t = newText(g, title, left + 25, y, "system", 28, 250);
        t.anchorX = 0;
        t.fill = Paint::solid(kLight);
        // The band's centre line goes back to the caller, which lines its controls up on it.
        return y;
    };
    // A rule with a ladder of values: "-" and "+" step along it, the value between them.
    auto stepper = [&](size_t row, const std::string& title, const std::string& name,
                       const std::vector<double>& list, double AutoplayRules::*field,
                       std::string (*shown)(double)) {
        const double y = band(row, title);
        // The centre of the "+" key: 25 in from the band's edge plus the key's radius of 29. The
        // "-" key stands 224 to the left of it, and the value is centred halfway, at 112.
        const double right = left + kRowWidth - 25 - 29;
        Text& value =
            newText(g, shown(rules_.*field), right - 112, y, "system-bold", 28, 0, TextAlign::Center);
        value.fill = Paint::solid(kGold);
        value.id = name + "Value";
        Ref<Text> valueRef = &value;
        // Captured by value because taps arrive long after create() and this helper have returned.
        // The member pointer lets one piece of code edit whichever double field of rules_ the row
        // stands for.
        auto step = [this, list, field, shown, valueRef](int by) {
            // Signed on purpose: stepping down from entry 0 must give -1 for the test below, where
            // an unsigned index would wrap to a huge number.
            const int at = static_cast<int>(indexOf(list, rules_.*field)) + by;
            // The ladder does not wrap round. At either end the tap changes nothing and makes no
            // sound.
            if (at < 0 || at >= static_cast<int>(list.size())) return;
            rules_.*field = list[static_cast<size_t>(at)];
            if (valueRef) valueRef->setText(shown(rules_.*field));
            if (app_.sounds) app_.sounds->playSound("tap", 1, -1);
        };
        stepKey(g, right - 224, y, "\u2212", name + "Down").onTap([step](const TapEvent&) {
            step(-1);
            return true;
        });
        stepKey(g, right, y, "+", name + "Up").onTap([step](const TapEvent&) {
            step(1);
            return true;
        });
    };
    stepper(0, "Any win of", "winBets", AutoplayRules::kWinBets, &AutoplayRules::winBets, &betsText);
    {
        const double y = band(1, "Free spins or a minigame won");
        auto sheet = ImageSheet::grid("images/settings/toggles.png", 121, 64, 2, 121);
        // Placed by its centre, hence half of the 121 width in the sum; it starts in the position
        // the loaded rule has.
        Switch& s = newSwitch(g, sheet, left + kRowWidth - 25 - 121.0 / 2 - 52, y, rules_.onFeature);
        s.id = "onFeature";
        s.onPress([this](Switch& pressed) { rules_.onFeature = pressed.isOn(); });
    }
    stepper(2, "Credits fall below", "creditFloor", AutoplayRules::kCreditFloors, &AutoplayRules::creditFloor,
            &creditsText);
    stepper(3, "A single win over", "winAbove", AutoplayRules::kWinsAbove, &AutoplayRules::winAbove,
            &creditsText);
    // START, the machine's green under a gold rim.
    {
        // One row pitch below the last band and 40 more: 440 + 4 * 126 + 40 = 984.
        const double y = kFirstRowY + 4 * (kRowHeight + 10) + 40;
        Group& b = newGroup(g);
        b.x = kCanvasWidth / 2, b.y = y;
        b.id = "autoplayStart";
        // A corner radius of half the height gives round ends. The face is 16 smaller both ways,
        // which leaves 8 of gold all round.
        RoundedRect& rim = newRoundedRect(b, 0, 0, 330, 104, 52);
        rim.fill = Paint::vertical({1, 0.93f, 0.55f, 1}, {0.7f, 0.42f, 0.05f, 1});
        RoundedRect& face = newRoundedRect(b, 0, 0, 314, 88, 44);
        face.fill = Paint::vertical({0.42f, 0.85f, 0.3f, 1}, {0.05f, 0.42f, 0.12f, 1});
        Text& t = newText(b, "START", 0, -2, screenart::kTitleFont, 50, 0, TextAlign::Center);
        t.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.9f, 0.6f, 1});
        t.emboss = true;
        t.embossShadow = {0, 0.15f, 0, 0.8f};
        b.onTap([this](const TapEvent&) {
            start();
            return true;
        });
    }
    screenart::titlePlaque(g, "AUTOPLAY", kCanvasWidth / 2, kTitleY, "autoplayPlaque", kTitleScale);
    screensui::hidingCloseControls(*this, app_.rt, g, kCloseX, kCloseY, app_.fonts[0], "autoplayClose");
}

void AutoplayPanel::showSpins() {
    Group* chips = chips_.get();
    if (!chips) return;
    chips->removeAll();
    const auto& counts = AutoplayRules::kSpins;
    // The row has one gap fewer than chips. Five chips take 5 * 112 - 12 = 548, which puts the
    // first centre 224 left of the middle.
    const double width = static_cast<double>(counts.size()) * (kChipWidth + kChipGap) - kChipGap;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int count = counts[i];
        const bool picked = count == rules_.spins;
        Group& chip = newGroup(*chips);
        chip.x =
            kCanvasWidth / 2 - width / 2 + kChipWidth / 2 + static_cast<double>(i) * (kChipWidth + kChipGap);
        chip.y = kChipsY;
        // A count of 0 or less stands for no limit, and gets its own id and sign.
        chip.id = count > 0 ? "autoplaySpins" + std::to_string(count) : "autoplayUntilStopped";
        RoundedRect& rim = newRoundedRect(chip, 0, 0, kChipWidth, kChipHeight, 20);
        rim.fill = picked ? Paint::vertical({1, 0.93f, 0.55f, 1}, {0.7f, 0.42f, 0.05f, 1})
                          : Paint::vertical({0.62f, 0.45f, 0.2f, 1}, {0.35f, 0.2f, 0.1f, 1});
        RoundedRect& face = newRoundedRect(chip, 0, 0, kChipWidth - 8, kChipHeight - 8, 16);
        face.fill = picked ? Paint::vertical({1, 0.9f, 0.5f, 1}, {0.93f, 0.63f, 0.1f, 1})
                           : Paint::vertical({0.3f, 0.12f, 0.42f, 1}, {0.16f, 0.05f, 0.26f, 1});
        // Until stopped: the infinity sign, which only the narrow display face carries.
        Text& t = count > 0
                      ? newText(chip, std::to_string(count), 0, -2, "system-bold", 34, 0, TextAlign::Center)
                      : newText(chip, "\u221e", 0, 4, "Bebas Neue", 64, 0, TextAlign::Center);
        t.fill = Paint::solid(picked ? kPlum : kLight);
        chip.onTap([this, count](const TapEvent&) {
            rules_.spins = count;
            if (app_.sounds) app_.sounds->playSound("tap", 1, -1);
            // Redrawn after this tap's dispatch: the chip that heard it must outlive it.
            app_.rt.after(scope(), 0, [this](const TimerEvent&) { showSpins(); });
            return true;
        });
    }
}

void AutoplayPanel::start() {
    // The store table is updated first, since saveStore() is what saves it. The choices are kept
    // even when there is no machine beneath to run them.
    rules_.save(app_.storeTable);
    app_.saveStore();
    if (Machine* machine = machineBelow(*this)) machine->startAutoplay(rules_);
    manager().hideOverlay(*this, false);
}

}  // namespace slots
