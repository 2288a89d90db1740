#pragma once
#include "app/App.h"
#include "engine/scene/Scene.h"

namespace slots {

// The stand-in for the machine scene while the machine is being built: the machine's background,
// its name in gold, a spin button that answers taps and a symbol that floats on a tween.
class DemoScene final : public engine::Scene {
public:
    explicit DemoScene(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

private:
    App& app_;
    int taps_ = 0;
};

}  // namespace slots
