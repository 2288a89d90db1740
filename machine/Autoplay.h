#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/ListenerList.h"
#include "engine/display/Display.h"

namespace slots {

class CoreScene;
class PlayerStore;

// What the player chose on the autoplay panel: how many paid spins, and when to stop sooner.
struct AutoplayRules {
    int spins = 10;          // paid spins to play; 0 plays until stopped
    double winBets = 0;      // stop on a win of at least this many bets (0: off)
    bool onFeature = false;  // stop when free spins or a minigame are won
    double creditFloor = 0;  // stop once the credits are below this (0: off)
    double winAbove = 0;     // stop on a single win of more than this many credits (0: off)

    // The choices the panel offers, in order; a stored value off its list reads as the first.
    static const std::vector<int> kSpins;
    static const std::vector<double> kWinBets, kCreditFloors, kWinsAbove;
    static AutoplayRules load(const PlayerStore& store);
    void save(PlayerStore& store) const;
};

// Why a run ended.
enum class AutoplayStop { Done, Tapped, Win, Feature, Floor, WinAbove, CannotPay, Suspended, Screen };

// Autoplay: paid spins one after another, each at the first frame a tap on SPIN would start one
// (the machine free, nothing on screen above it). A popup or minigame that waits for the player
// holds it; it goes on once they close. A screen the player opens (the menu and what it opens, the
// shop, the pay table) ends it, as do a tap on SPIN (the spin under way plays out), the app going to
// the background, a spin the credits cannot pay (it never tops them up) and the player's rules; a
// rule met stops it then and there, the round under way playing out as usual.
// It draws nothing from the game's generator, so a seed plays the same game by hand or on autoplay.
class Autoplay {
  public:
    explicit Autoplay(CoreScene& machine) : m_(machine) {}

    void start(const AutoplayRules& rules);
    void stop(AutoplayStop why);
    bool running() const { return running_; }
    // Paid spins still to start; -1 when it plays until stopped.
    int spinsLeft() const { return running_ && rules_.spins == 0 ? -1 : left_; }
    int spinsStarted() const { return started_; }
    std::optional<AutoplayStop> lastStop() const { return lastStop_; }
    const AutoplayRules& rules() const { return rules_; }

    // What the machine tells it of the round it started.
    // A win: a spin's line win (a free spin's too) or a minigame's prize. Rewards (a level-up's
    // credits, a gift) are not wins.
    void won(double amount);
    void featureWon();  // free spins or a minigame
    void roundOver();

    // The SPIN button's face while it runs: "STOP" over the spins left, "24 LEFT" or ∞ until stopped.
    static std::string countText(int spinsLeft);

  private:
    void tick();
    void showOnButton();

    CoreScene& m_;
    AutoplayRules rules_;
    bool running_ = false;
    bool roundOpen_ = false;  // a round autoplay started has not ended yet
    int left_ = 0, started_ = 0;
    std::optional<AutoplayStop> lastStop_;
    engine::ListenerRef ticks_;
    engine::Ref<engine::Group> face_;  // on the SPIN button while it runs
};

}  // namespace slots
