#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.giftpopup": the free gift. A closed gift the player taps to open, which draws one prize
// (credits, a free minigame or free spins) and shows it; a second tap collects it. The prize reaches
// the machine's payout chain once the popup is fully hidden. No timer and no close button: before
// the gift is opened the popup cannot be closed.
class GiftPopup final : public engine::Scene {
  public:
    struct Prize {
        enum class Kind { None, Credits, Minigame, FreeSpins };
        Kind kind = Kind::None;   // None before the gift is opened
        double credits = 0;       // Kind::Credits
        int freeSpins = 0;        // Kind::FreeSpins
        std::string text, image;  // image: a file name under images/gift-boxes/
    };
    // One prize, each kind one chance in three: credits of the bet times 3 to 7 (at least 100), the
    // minigame, or 5, 10, 15 or 20 free spins.
    static Prize getGiftPrize(engine::Random& random, double betAmount);

    explicit GiftPopup(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void hide(engine::ScenePhase phase) override;

    const Prize& prize() const { return prize_; }

  private:
    void open();
    void close();

    App& app_;
    Prize prize_;
    engine::Ref<engine::Image> closed_;
    bool closing_ = false;
};

}  // namespace slots
