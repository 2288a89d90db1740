#pragma once
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.splashScene": the launch picture over everything for `splashTimer` ms, taking every touch,
// with the support button. Once it has been fully hidden it calls `onComplete`, once.
class SplashScene final : public engine::Scene {
  public:
    static constexpr double kDefaultMs = 3000;

    explicit SplashScene(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void hide(engine::ScenePhase phase) override;

  private:
    App& app_;
    bool completed_ = false;
};

// "scenes.welcome": the first run's greeting. A tap on the picture closes it (with a fade), and once
// it has gone the machine pays the welcome bonus through its payout chain.
class Welcome final : public engine::Scene {
  public:
    static constexpr double kBonus = 1000;

    explicit Welcome(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void hide(engine::ScenePhase phase) override;

  private:
    App& app_;
    bool closing_ = false;
    bool paid_ = false;
};

}  // namespace slots
