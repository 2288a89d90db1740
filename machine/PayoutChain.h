#pragma once
#include <memory>
#include <string>

#include "engine/core/Timers.h"
#include "engine/display/Display.h"
#include "engine/scene/SceneManager.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// The money side: the payout chain that sequences the end of every spin (one popup per run, each
// closing back into the chain), free spins and their backdrop, and the payment itself, shown or
// counted. Overlays this build does not have are skipped as if they had closed at once with
// nothing to pay, so the chain always reaches roundOver.
class PayoutChain {
  public:
    explicit PayoutChain(CoreScene& machine);

    void runPayout(double amount);
    void roundOver();
    void showFreeSpinPopup(int count);
    void runRespins();
    void changeToFreespinBG();
    void removeFreespinBG();
    void startMinigame();
    void coinExplode(int tier, double creditsWon);
    bool countRunning() const { return payoutTimer_.isPending(); }
    // What the count under way has put into the credits so far.
    double countedSoFar() const { return payoutTimer_.isPending() && countAdded_ ? *countAdded_ : 0; }
    // Credits at once whatever payment is under way (a count, the flying number, a win the celebration
    // holds), as the app goes to the background or exits.
    void settleInFlight();

  private:
    bool showChainOverlay(const std::string& name, engine::OverlayOptions options);
    void payWin();
    void creditWin();
    void finishCount(double win, double added);
    void flyWinNumber(double win);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    engine::Ref<engine::Group> freespinBg_;
    engine::Ref<engine::Text> winTextField_;
    engine::Timer payoutTimer_;  // the count
    double countWin_ = 0;
    std::shared_ptr<double> countAdded_;
    engine::Timer flightTimer_;    // the flying number's landing, when the win is credited
    bool periodicPlayed_ = false;  // this round's end already started the periodic minigame

    friend class CoreScene;  // the scene hands over the win field when it builds the text fields
};

}  // namespace slots
