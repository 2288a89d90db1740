#pragma once

namespace slots {

// What the payout chain hands the screens it raises (engine::SceneParams::typed). A screen opened
// without its struct (the developer console, a test) reads its defaults.
struct LevelUpParams {
    double level = 0;  // the new level; 0: the store's
};
struct CoinExplodeParams {
    int tier = 5;
    double creditsWon = 0;
};
struct FreeSpinsParams {
    int count = 0;  // 0: no count to show
};

}  // namespace slots
