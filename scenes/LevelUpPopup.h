#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.levelup": the new level (parameter `getLevel`), its reward, a credit reward and a
// minigame the player may unlock by watching a video. The reward's store changes are made and saved
// as the popup is built, before the player does anything; the credits reach the machine's payout
// chain once the popup is fully hidden. OK closes it, but only from the next clock second, so the
// tap that ended the spin cannot close it unseen.
class LevelUpPopup final : public engine::Scene {
  public:
    // The level's reward: the first rule that holds, in this order.
    enum class Rule {
        MaxBet,           // a level that unlocks a bet, while the ladder has one: the higher bet
        LadderFreeSpins,  // such a level past the ladder's end: 10 free spins
        DoubleDiamonds,   // every 4th level: double diamonds until the next level-up
        DiamondIncrease,  // every 3rd level: a word of praise, nothing more
        FreeSpins,        // an odd level: 10 free spins
        FreeGift,         // any other: the gift popup next in the chain
    };
    struct Reward {
        Rule rule = Rule::FreeGift;
        std::string line1, line2, image;  // image: a file name under images/level-up/
    };
    // `level` is the new level; `storeLevel` the store's (the machine passes the same); rule 1 divides
    // it by a fixed 3.
    static Reward chooseReward(double level, double storeLevel, double levelsNeededToNextBet,
                               size_t betValues, bool diamondsEnabled);

    static constexpr double kRewardColumnX = engine::kCanvasWidth / 2 - 205;
    static constexpr double kMinigameColumnX = engine::kCanvasWidth / 2 + 204;

    explicit LevelUpPopup(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void hide(engine::ScenePhase phase) override;

    double creditReward() const { return credits_; }
    int64_t openedAt() const { return openedAt_; }

  private:
    void applyReward(const Reward& reward);
    void unlockMinigame();
    void ok();

    App& app_;
    int64_t openedAt_ = 0;
    double credits_ = 0;
    bool minigameUsed_ = false;
    engine::Ref<engine::Group> minigameButton_;
};

}  // namespace slots
