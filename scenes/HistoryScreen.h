#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/scene/Scene.h"
#include "utilities/JsonFiles.h"

namespace slots {

struct App;

// "scenes.history": the game history, newest round first, one band a round: its number and time,
// the bet, what each spin paid, the free spins and their total, the minigames' prizes, the levels
// reached, and on the right what the round paid in all. The screen only reads the history.
class HistoryScreen final : public engine::Scene {
  public:
    static constexpr double kListX = 50, kListY = 75;
    static constexpr double kListWidth = engine::kCanvasWidth - 100,
                            kListHeight = engine::kCanvasHeight - 300;
    static constexpr double kRowHeight = 170;
    static constexpr double kCloseX = kListX + kListWidth - 78;
    static constexpr double kTitleScale = 0.8, kTitleY = 38;

    explicit HistoryScreen(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    // A round's lines as the band shows them (the round is a history record of any form).
    struct RoundLines {
        std::string title, time, bet, spins, bonus, paid;
        bool recovered = false;
    };
    static RoundLines describe(const Json& round);

  private:
    App& app_;
};

}  // namespace slots
