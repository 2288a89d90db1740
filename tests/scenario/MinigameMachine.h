#pragma once
// The scenario machine with a minigame icon: icon 7 turns into a minigame when it lands, and forced
// combination 13 puts it in the middle of a row without a line win (1 2 7 2 1). The machine draws
// its minigames from `games`.
#include <string>
#include <vector>

#include "minigames/Minigame.h"
#include "minigames/Minigames.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace scenario {

inline constexpr int kMinigameRow = 13;

inline MachineSetup minigameMachine(std::vector<std::string> games, double everySpins = 1000) {
    return {"scenario", [games, everySpins](const fs::path& dir) {
                editJson(dir / "reeldata.json", [](slots::Json& r) {
                    r["reelIcons"][6]["special"] = {{"minigame", true}, {"rotateIcon", true}};
                });
                editJson(dir / "odds.json", [](slots::Json& o) {
                    o["forcedCombos"].push_back(slots::Json::array({1, 2, 7, 2, 1}));
                });
                editJson(dir / "machinedata.json", [&](slots::Json& d) {
                    d["minigames"] = games;
                    d["reels"]["miniGameAfterXSpins"] = everySpins;
                });
            }};
}

// With the minigames registered as the game registers them (and the popups, when asked).
inline void withMinigames(Game& g) {
    slots::registerMinigames(g.rt.scenes(), g.app);
}
inline void withPopupsAndMinigames(Game& g) {
    slots::registerPopups(g.rt.scenes(), g.app);
    slots::registerMinigames(g.rt.scenes(), g.app);
}

inline slots::Minigame* minigameUp(Game& g) {
    return dynamic_cast<slots::Minigame*>(g.rt.scenes().overlay());
}

}  // namespace scenario
