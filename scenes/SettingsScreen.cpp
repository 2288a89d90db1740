// The screen's view, bottom to top: the dim layer, the machine's panel, the list (a scroll view, one
// band per row in alternating colours under its gold frame, the title and the switch on it), the
// title plaque over the panel's top edge, the close button at the list's top edge. A row whose entry is not a
// record, or whose fields have the wrong types, shows what it can: no title, or no switch (the machine's
// description reads them so).
#include "scenes/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "engine/display/ScrollView.h"
#include "engine/display/Slider.h"
#include "machine/Machine.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/ScreenArt.h"

namespace slots {

using namespace engine;

namespace {
constexpr const char* kToggles = "images/settings/toggles.png";

// The store field a level row sets; null for a row that is not a level.
const NumberField* level(std::optional<SettingId> kind) {
    if (kind == SettingId::MusicVolume) return &store::musicVolume;
    if (kind == SettingId::EffectsVolume) return &store::effectsVolume;
    return nullptr;
}

std::string percentText(double value) {
    return std::to_string(static_cast<int>(std::lround(value * 100))) + "%";
}
}  // namespace

void SettingsScreen::create(const SceneParams&) {
    Machine* machine = machineBelow(*this);
    static const std::vector<MachineDescription::Setting> kNone;
    const std::string folder = machine ? machine->folderName() : "";
    Group& g = view();
    // The dim layer, and the machine's panel behind the list.
    swallowTouches(popups::dimLayer(g, 0.6));
    newImage(g, "machines/" + folder + "/images/modalBG.png", kListX + kListWidth / 2,
             kListY + kListHeight / 2);
    // The rows come from the machine's data as the machine read it.
    const auto& rows = machine ? machine->description().settings : kNone;
    ScrollViewOptions o;
    o.width = kListWidth, o.height = kListHeight;
    o.scrollHeight = static_cast<double>(rows.size()) * kRowHeight;
    ScrollView& list = newScrollView(g, app_.rt.frames(), kListX, kListY, o);
    list.id = "settingsList";
    // The title, on its plaque above the list.
    screenart::titlePlaque(g, "SETTINGS", kCanvasWidth / 2, kTitleY, "settingsPlaque", kTitleScale);
    // Below the last row, when the rows leave room for it, the kingdom's crest fills the panel.
    const double freeTop = kListY + static_cast<double>(rows.size()) * kRowHeight,
                 freeBottom = kListY + kListHeight;
    if (freeBottom - freeTop >= kEmblemHeight + 2 * kEmblemMargin)
        newImage(g, std::string(screenart::kDir) + "emblem.png", kCanvasWidth / 2, (freeTop + freeBottom) / 2)
            .id = "settingsEmblem";
    // On the list's top edge, moved in from its corner just far enough to clear the top bar's
    // menu button.
    screensui::hidingCloseControls(*this, app_.rt, g, kCloseX, kListY, app_.fonts[0], "settingsClose");
    // The rows, a toggle on those that have one.
    const double rowWidth = kListWidth - 16;
    const double rowLeft = (kListWidth - rowWidth) / 2;
    auto sheet = ImageSheet::grid(kToggles, 121, 64, 2, 121);
    const PlayerStore& store = app_.storeTable;
    Group& content = list.content();
    for (size_t i = 0; i < rows.size(); ++i) {
        const MachineDescription::Setting& row = rows[i];
        const double middle = static_cast<double>(i) * kRowHeight + kRowHeight / 2;
        Rect& band = popups::listRowBand(content, kListWidth / 2, middle, rowWidth, kRowHeight, i);
        band.id = "settingsRow" + std::to_string(i + 1);
        screenart::rowFrame(content, kListWidth / 2, middle, rowWidth, kRowHeight);
        Text& title = newText(content, row.title, rowLeft + 25, middle, "system", 30, 450);
        title.anchorX = 0;
        title.setFillColor(1, 0.95f, 0.82f);
        title.id = "settingsTitle" + std::to_string(i + 1);
        if (row.hasSlider && level(row.kind)) {
            // A level: the title moves up, the track runs across the band under it.
            title.y = middle - 28;
            const double trackLeft = rowLeft + 25 + Slider::kKnobRadius;
            const double trackWidth = rowLeft + rowWidth - 25 - Slider::kKnobRadius - trackLeft;
            const double value = store.get(*level(row.kind));
            Text& percent = newText(content, percentText(value), rowLeft + rowWidth - 25, middle - 28, "system-bold", 28);
            percent.anchorX = 1;
            percent.align = TextAlign::Right;
            percent.setFillColor(1, 0.85f, 0.4f);
            percent.id = row.name + "Percent";
            Slider& s = newSlider(content, trackLeft, middle + 32, trackWidth, value,
                                  Paint::vertical({0.12f, 0.03f, 0.22f, 1}, {0.26f, 0.1f, 0.4f, 1}),
                                  Paint::vertical({1, 0.93f, 0.55f, 1}, {0.88f, 0.56f, 0.08f, 1}),
                                  Paint::radial({1, 0.98f, 0.86f, 1}, {0.93f, 0.63f, 0.1f, 1}));
            s.id = row.name;
            Ref<Text> shown = &percent;
            s.onChange([this, kind = row.kind, shown](Slider& moved) {
                levelMoved(*kind, moved.value(), false);
                if (shown) shown->setText(percentText(moved.value()));
            });
            s.onRelease([this, kind = row.kind](Slider& moved) { levelMoved(*kind, moved.value(), true); });
            continue;
        }
        if (!row.hasSwitch) continue;
        bool on = true;
        if (row.kind == SettingId::Sounds && !store.soundEffects()) on = false;
        if (row.kind == SettingId::Notifications && store.boolean(store::notifications.key) == false)
            on = false;
        if (row.kind == SettingId::QuickSpin) on = store.get(store::quickSpin);
        if (row.kind == SettingId::ReducedMotion) on = store.get(store::reducedMotion);
        // 500 from the left, or further left when the band ends sooner: the switch stays on its band.
        const double left = std::min(500.0, rowLeft + rowWidth - 121 - 6);
        Switch& s = newSwitch(content, sheet, left + 121.0 / 2, middle, on);
        s.id = row.name;
        s.onPress([this, kind = row.kind](Switch& pressed) { rowItemTapped(kind, pressed.isOn()); });
    }
}

void SettingsScreen::rowItemTapped(std::optional<SettingId> kind, bool on) {
    PlayerStore& store = app_.storeTable;
    if (kind == SettingId::Sounds) {
        store.set(store::soundeffects, on);
        // The top bar's two sound buttons share a place; the one sent to the back hides.
        if (Machine* machine = machineBelow(*this))
            if (Group* buttons = machine->state().groups.buttonGroup.get())
                if (DisplayObject* hide = buttons->findById(
                        std::string(idName(kButtonIds, on ? ButtonId::SoundMute : ButtonId::Sound))))
                    hide->toBack();
    }
    if (kind == SettingId::Notifications) store.set(store::notifications, on);
    if (kind == SettingId::QuickSpin) store.set(store::quickSpin, on);
    if (kind == SettingId::ReducedMotion) store.set(store::reducedMotion, on);
    if (app_.sounds) {
        if (!store.soundEffects())
            app_.sounds->mute();
        else
            app_.sounds->unMute();
    }
    app_.saveStore();
}

void SettingsScreen::levelMoved(SettingId kind, double value, bool released) {
    const NumberField* field = level(kind);
    if (!field) return;
    app_.storeTable.set(*field, std::round(value * 100) / 100);  // whole percents, as the row shows
    app_.applySoundLevels();  // heard at once, while the finger is still on the knob
    // Saved once the finger lifts: a drag is one change.
    if (released) app_.saveStore();
}

}  // namespace slots
