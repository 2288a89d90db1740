#pragma once
#include <string>

#include "utilities/JsonFiles.h"

namespace slots {

class CoreScene;

// The round under way, from the bet to the round's end: what each spin paid, its free spins, the
// minigames' prizes, level-ups and every credit paid. It lives in the player store under "round", put
// there just before each write of the store (so the credits and the round reach the disk in one
// write), and while the round is open it holds what the machine needs to finish it after a crash:
// the grid of a spin whose reels still turn (drawn at its start), what the chain holds and owes, and
// how much of a payment was already counted into the credits. At the round's end the record closes
// and joins the game history; a launch that finds it open finishes the round (resume).
class RoundRecord {
  public:
    static constexpr const char* kStoreKey = "round";
    explicit RoundRecord(CoreScene& machine);

    void begin(double bet);         // the bet is taken
    void spinStarted(bool respin);  // the grid is drawn: it goes into the same save as the bet
    void spinScored(double win);    // the landed grid's line win
    void minigameStarted();
    void handed(double amount);  // an amount handed to the chain (a minigame's prize, a reward)
    void levelUp(double level);
    void credited(double amount);  // a payment into the credits
    void finish();                 // the round's end: closed, into the history
    // Puts the round into the store as it stands (the store's write hook).
    void sync();
    // A round the store left open: true when there is one, then finished through the chain.
    bool resume();
    // A round the store holds closed that the history lacks (the process ended between the two
    // writes) joins the history.
    void reconcile();
    // A round an earlier machine of this run left open is closed as it stood, unpaid remainder and all.
    void closeLeftOver();
    bool open() const { return open_; }

  private:
    void ensureOpen(double bet);
    Json summary() const;

    CoreScene& m_;
    Json round_ = Json::object();
    bool open_ = false;
    bool inFlight_ = false;  // a spin's reels turn: its grid is what it will land
    bool recovered_ = false;
    bool minigameOpen_ = false;  // the next amount handed over is its prize
    double paid_ = 0;
};

}  // namespace slots
