#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "machine/MachineIds.h"
#include "utilities/Colors.h"
#include "utilities/JsonFiles.h"

namespace slots {

// The parts of machinedata.json, reeldata.json and winningcombos.json that the scene reads, in
// typed form, read once when the machine is built. Every default lives here and nowhere else; a
// member of the wrong type reads as its default (the files come from designers and never stop the
// game). The raw files stay on the scene under their own names for whatever else needs them.
struct MachineDescription {
    // machinedata.json: "reels"
    struct Reels {
        double spinLength = 1000;
        double lengthBetweenReelsStop = 250;
        int scatterIconsNeeded = 0;  // 0: the machine has no free spins from scatters
        int freeSpinsFromScatters = 10;
        double miniGameAfterXSpins = 0;  // 0: no periodic minigame
        bool allowInstantStop = false;
        bool throbWinningPayline = false;
        bool dimNonWinningReelIcons = false;
    } reels;
    std::string payoutMode = "count";  // "count" or "show"
    bool diamondsEnabled = false;
    // "diamonds": the level bar in the top bar. Its defaults fit the shared top-bar art, so a
    // machine that leaves them out still shows a sound bar.
    struct DiamondBar {
        double x = 330, y = 42;  // the bar's left end and vertical centre
        double maxWidth = 270, maxHeight = 26;
        ColorFractions color1{0.36, 0.94, 1.0}, color2{0.04, 0.48, 1.0};  // top and bottom
    } diamondBar;
    bool topBarEnabled = false;  // "topBar.enabled"
    // "betAmounts": the ladder (an entry that is not a number stays absent and is never picked).
    struct BetLadder {
        std::vector<std::optional<double>> values;
        double levelsNeededToNextBet = 1;
    } betAmounts;
    std::vector<std::string> minigames;  // a name that is not text reads as ""
    // "powerUps": the shop's rows, in file order. A member of the wrong type reads as empty text, and a
    // timeToRun that is not a number as NaN, which grants nothing.
    struct Powerup {
        std::string name, image, title, description;
        double timeToRun = 0;
        std::optional<PowerupKind> kind;  // the name read; none for a name the game does not know
    };
    std::vector<Powerup> powerUps;
    // "settings": the settings screen's rows, in file order. `name` is what a row switches ("sounds",
    // "notifications", "quickSpin") or sets ("musicVolume", "effectsVolume"); only a row whose
    // "boolean" is true has a switch, and only one whose "slider" is true a slider.
    struct Setting {
        std::string name, title;
        bool hasSwitch = false;
        bool hasSlider = false;
        std::optional<SettingId> kind;  // the name read; none for a name the game does not know
    };
    std::vector<Setting> settings;
    double paylineStrokeWidth = 5;  // "other"

    // reeldata.json: "data" and each column's x
    struct ReelWindow {
        double reelHeight = 420;
        double reelWidth = 132;
        double reelLocationY = 0;
        double speed = 40;
        double bounceTime = 100;
        double bounceDistance = 20;
        bool debugShowBackroundColor = false;
    } window;
    std::vector<double> reelXPosition;  // [c - 1]

    // winningcombos.json: one colour per payline, absent where the entry is not a colour name
    std::vector<std::optional<ColorFractions>> paylineColors;

    double reelX(int column) const {
        return column >= 1 && column <= static_cast<int>(reelXPosition.size()) ? reelXPosition[column - 1]
                                                                               : 0;
    }
    double reelMiddleY() const { return window.reelLocationY + window.reelHeight / 2; }
};

// One text field of textfields.json and one button of buttons.json, as the scene builds them.
struct TextFieldLayout {
    std::string id, defaultText, font, align;  // align: "left", "right", else centred
    std::optional<TextFieldId> role;           // the id read; none: a text that only shows its default
    double x = 0, y = 0, size = 0;
    std::optional<std::array<float, 3>> color;  // 0..255 each, when the record has three numbers
};
struct ButtonLayout {
    std::string id, defaultImage, overImage;
    double x = 0, y = 0;
    std::optional<ButtonId> role;  // the id read; none: a button that does nothing
};
// What a file's records give, in file order. Disabled records are skipped; reading stops at the first
// enabled record without its numbers, and `complete` says whether the whole file was read.
template <class Layout>
struct Placed {
    std::vector<Layout> items;
    bool complete = false;
};
Placed<TextFieldLayout> describeTextFields(const std::vector<Json>& records, bool complete,
                                           const std::string& defaultFont);
Placed<ButtonLayout> describeButtons(const std::vector<Json>& records, bool complete);

// Reads the description. Any of the files may be null (not loaded yet): its part keeps the defaults.
// A number outside what its field allows (a speed of 0, a reel window a million units tall, a count
// too large for a whole number) is written to `problems`, in the game's style ("reeldata.json:
// data.speed is not a number from 1 to 1000"), and keeps the field's default: a machine
// with problems must not be played.
MachineDescription describeMachine(const Json& machineData, const Json& reelData, const Json& winningCombos,
                                   std::vector<std::string>* problems = nullptr);

}  // namespace slots
