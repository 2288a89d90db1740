#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// The top bar and the player's level: the bar's picture, the menu button, the avatar and name, and
// the diamond bar that fills towards the next level. Diamonds reach the bar by flying there; a
// payment counts once, when its last picture arrives, so the bar grows once per payment. Levels rise
// whenever the machine has diamonds; the bar only draws them, so a machine without a top bar still
// levels its players up.
class TopBar {
  public:
    explicit TopBar(CoreScene& machine);

    void setupTopBar();      // when the machine has a top bar: picture, menu button, avatar and name
    void updateThumbnail();  // the avatar and name again, from the store
    void setupDiamondBar();  // when the machine has diamonds (and a top bar to hold them)
    // Applies the level-ups the diamonds in the store have earned, then redraws the bar.
    void updateDiamondBar();
    // Flies ceil(amount / 25) diamonds (15 at most) from a canvas point to the top; the amount joins
    // the store when the last one arrives. 0 or less flies nothing.
    void runDiamondPayout(double startX, double startY, double amount);
    // Counts every payment still in flight at once (the app is going to the background).
    void settleInFlight();
    void showDoubleDiamondCaption(bool on);
    int diamondsInFlight() const;

    // The avatar's picture for a stored avatar id. An id that is not a plain name (a store written
    // elsewhere, a server's reply) shows the default avatar rather than reaching outside the folder.
    static std::string avatarPicture(const std::string& avatar);

  private:
    struct Payment {
        double amount = 0;
        int left = 0;  // pictures still flying
        bool counted = false;
    };
    void count(Payment& p);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    std::vector<std::shared_ptr<Payment>> payments_;
    engine::Ref<engine::RoundedRect> bar_;
    engine::Ref<engine::Image> diamond_;
    engine::Ref<engine::Text> level_, caption_;
    engine::Ref<engine::Image> avatar_;
    engine::Ref<engine::Text> name_;
};

}  // namespace slots
