#pragma once
#include <functional>
#include <vector>

#include "engine/display/Display.h"
#include "machine/OwedSteps.h"
#include "machine/math/Grid.h"
#include "machine/math/ReelDraw.h"
#include "machine/math/Scoring.h"
#include "utilities/JsonFiles.h"

namespace slots {

// `boolean`: the machine's flags, all false at first.
struct MachineFlags {
    bool isInMinigame = false;
    bool areReelsSpinning = false;  // a spin or its payout is in progress: the buttons are locked
    bool isPayoutRunning = false;
    bool stopPayoutRequest = false;
    bool didCoinExplodeRun = false;
    bool isWildOrbMoving = false;
    DebugHooks hooks;  // isDebugMinigame, isDebugFiveRow, isDebugFreeSpins, isDebugMegaWin
};

// `number`: the machine's counters, all 0 at first.
struct MachineNumbers {
    int reelColumns = 0;
    int reelRows = 0;
    int scatterIcons = 0;
    double maxWin = 0;
    double totalSpinWinnings = 0;
    int bonusIcons = 0;
    double freeSpinWinnings = 0;
    int stoppedReels = 0;
    double amountWon = 0;
    double nextLevelDiamonds = 0;
    int orbIcons = 0;
};

// One icon picture on a reel: the picture and what the reels know of it. Fillers have value 0.
struct ReelIcon {
    engine::Ref<engine::Image> image;
    int rowsTall = 1;
    int column = 0;
    int value = 0;
    GridCell special;   // the icon's role flags (kSpecialRecord unset for a plain icon)
    int coveredBy = 0;  // for a row hidden under a tall icon: that icon's index in the column, else 0
};

// `tables`.
struct MachineTables {
    std::vector<bool> reelsToSpin;                  // [c - 1]
    ReelCombos reelCombos;                          // the spin's result
    std::vector<std::vector<ReelIcon>> reelImages;  // [c - 1][index - 1], R + 1 per column
    std::vector<int> stopReelRequest;               // [c - 1]: 0 spinning freely, else the next result row
    Json winningCombos;
    std::vector<int> minComboForPayout;
    LineScore winningPaylines;
    Grid tmpReelIcons;  // the landed grid with its specials
    engine::Point winTextFieldLocation;
};

// `groups`: the machine's layers.
struct MachineGroups {
    engine::Ref<engine::Group> buttonGroup, textFieldsGroup, bonusesGroup, topBarGroup, bigWin, timersGroup;
};

// What a spin's life looks like from outside, for the soak tests and the driver: each column as it
// lands and each round as it ends. Empty by default; the machine never depends on them.
struct MachineWatchers {
    std::function<void(int column)> columnLanded;
    std::function<void(int column)> feedRestarted;  // a stop request made a feeding column start over
    std::function<void()> roundOver;
    // The ledger: what the chain is owed (a spin's line win, each amount handed to it), the owed sum
    // doubled by double credits, and each payment into the credits. Every payment must be exactly
    // what was owed since the one before.
    std::function<void(double amount)> owed;
    std::function<void()> doubled;
    std::function<void(double amount)> credited;
    std::function<void(double bet)> betTaken;  // a paid spin's bet, as it is taken
};

// The machine's shared state, named as the game names it. The scene owns it; its parts and the
// overlays above it reach it through Machine::state().
struct MachineState {
    // The chain's owed steps: `tables.isSpecialIcon.minigame`, `boolean.isFiveInARow`,
    // `number.freeSpinsOwed`, `boolean.didUserlevelUp` and `boolean.isGiftPopupOwed` in one record.
    OwedSteps owed;
    MachineFlags boolean;
    MachineNumbers number;
    MachineTables tables;
    MachineGroups groups;
    MachineWatchers watchers;
};

}  // namespace slots
