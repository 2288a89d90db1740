#pragma once
#include <cstddef>

#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.coinexplode2": the big-win celebration. Over the dimmed machine it rains sparkles, swings
// two spotlights, shows the banner and counts from 0 to `creditsWon`; a tap jumps to the final
// amount. 2500 ms after the final amount is up it fades out and runs the machine's payout chain,
// which credits the win. It never touches the credits itself.
class CoinExplode final : public engine::Scene {
  public:
    static constexpr double kSparkleEveryMs = 25;
    static constexpr double kSwingMs = 4000;
    static constexpr double kTickMs = 50;
    static constexpr double kCloseAfterFinalMs = 2500;
    static constexpr double kCloseFadeMs = 500;
    static constexpr double kCounterSize = 130;

    explicit CoinExplode(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;                   // reads the target
    void show(engine::ScenePhase phase, const engine::SceneParams&) override;  // fully shown: largeExplosion
    void hide(engine::ScenePhase phase) override;                              // fully hidden: runPayout(0)

    void largeExplosion();  // dim, rain, spotlights, banner, counter
    void moveSpotlight(engine::Ref<engine::Image> light,
                       double targetDegrees);  // swings there and back, for ever
    void startPayoutCounter();                 // the count up to the target
    void stopPayoutCounter();                  // the player's skip to the final amount

    double target() const { return target_; }
    double shownValue() const { return shown_; }
    int ticks() const { return ticks_; }
    int steps() const { return steps_; }
    double increment() const { return increment_; }
    bool finalShown() const { return finalShown_; }
    std::size_t sparklesFalling() const;
    engine::Text* counter() const { return counter_.get(); }

  private:
    void spawnSparkle();
    void showFinal();  // the exact target on the counter, the rain stopped, the close scheduled

    App& app_;
    double target_ = 0;
    double shown_ = 0;
    int ticks_ = 0;
    int steps_ = 0;
    double increment_ = 0;
    bool finalShown_ = false;
    int nextSparkle_ = 0;  // 0..4: which of the five pictures comes next
    engine::Timer sparkleTimer_, counterTimer_;
    engine::Ref<engine::Group> sparkles_;
    engine::Ref<engine::Text> counter_;
};

}  // namespace slots
