// The registry of the announcement overlays. Each overlay is built
// afresh when it opens (the factory makes a new screen object) and holds only a reference to the
// app; the machine beneath is found through the parent scene at the moment it is needed, so a test
// or a build without a machine simply gets no call.
#include "scenes/Popups.h"
#include "app/Screens.h"

#include <memory>

#include "app/App.h"
#include "scenes/CoinExplode.h"
#include "scenes/FiveInRowPopup.h"
#include "scenes/FreeSpinsPopup.h"
#include "scenes/GiftPopup.h"
#include "scenes/LevelUpPopup.h"
#include "scenes/PowerupsShop.h"

namespace slots {

void registerPopups(engine::SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kFreeSpins, [&app] { return std::make_unique<FreeSpinsPopup>(app); });
    scenes.registerScene(screens::kFiveInRow, [&app] { return std::make_unique<FiveInRowPopup>(app); });
    scenes.registerScene(screens::kCoinExplode, [&app] { return std::make_unique<CoinExplode>(app); });
    scenes.registerScene(screens::kLevelUp, [&app] { return std::make_unique<LevelUpPopup>(app); });
    scenes.registerScene(screens::kGiftPopup, [&app] { return std::make_unique<GiftPopup>(app); });
    scenes.registerScene(screens::kPowerups, [&app] { return std::make_unique<PowerupsShop>(app); });
}

}  // namespace slots
