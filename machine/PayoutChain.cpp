// Everything here is scheduled in the scene's scope: a chain step must never outlive the machine.
#include "machine/PayoutChain.h"

#include <cmath>

#include "app/Events.h"
#include "app/Screens.h"
#include "machine/CoreScene.h"
#include "machine/math/WinTiers.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

PayoutChain::PayoutChain(CoreScene& machine) : m_(machine), s_(machine.state_), rt_(machine.rt()) {}

// The result tells the caller whether an overlay opened; on false the next run is already
// scheduled, so the caller must not start another. That run waits on a 0 ms timer, which lets the
// caller finish its own changes first.
bool PayoutChain::showChainOverlay(const std::string& name, OverlayOptions options) {
    if (rt_.scenes().showOverlay(name, std::move(options))) return true;
    rt_.after(m_.scope(), 0, [this](const TimerEvent&) { runPayout(0); });
    return false;
}

void PayoutChain::runPayout(double amount) {
    if (!std::isfinite(amount)) amount = 0;
    PlayerStore& s = m_.app().storeTable;
    auto& boolean = s_.boolean;
    auto& number = s_.number;
    const auto& reels = m_.description().reels;
    // An amount joins what the spin owes.
    if (amount > 0) {
        if (s_.watchers.owed) s_.watchers.owed(amount);
        m_.record().handed(amount);
        if (boolean.isInMinigame) m_.autoplay().won(amount);  // a minigame's prize; a reward is no win
        boolean.isInMinigame = false;
        if (s.freeSpins() > 0)
            number.freeSpinWinnings = addCredits(number.freeSpinWinnings, amount);
        else
            number.totalSpinWinnings = addCredits(number.totalSpinWinnings, amount);
        return runPayout(0);
    }
    // One screen per run of the chain, the owed steps in their order; scatters enough for free
    // spins owe them until their popup has shown.
    if (reels.scatterIconsNeeded > 0 && number.scatterIcons >= reels.scatterIconsNeeded)
        s_.owed.add(OwedSteps::Step::FreeSpins);
    if (const auto step = s_.owed.takeNext()) {
        switch (step->step) {
            case OwedSteps::Step::Minigame:
                rt_.after(m_.scope(), 250, [this](const TimerEvent&) { startMinigame(); });
                break;
            case OwedSteps::Step::FiveInARow:
                showChainOverlay(screens::kFiveInRow, {.isModal = true});
                m_.app().sounds->playSound("payoutBig", 1);
                break;
            case OwedSteps::Step::FreeSpins:
                showFreeSpinPopup(step->freeSpins > 0 ? step->freeSpins : reels.freeSpinsFromScatters);
                number.scatterIcons = 0;
                break;
            case OwedSteps::Step::LevelUp: {
                m_.updateTextFields();
                m_.record().levelUp(s.level());
                OverlayOptions o{.isModal = true};
                o.params.typed = LevelUpParams{s.level()};
                showChainOverlay(screens::kLevelUp, std::move(o));
                break;
            }
            case OwedSteps::Step::Gift:
                showChainOverlay(screens::kGiftPopup, {.isModal = true, .fade = true});
                break;
        }
        return;
    }
    // The winning lines cycle while the rest goes on.
    if (!s_.tables.winningPaylines.winningPaylines.empty()) m_.wins().drawBoxes();
    // Free spins gather their winnings and run on.
    if (s.freeSpins() > 0 || number.freeSpinWinnings > 0) {
        number.freeSpinWinnings = addCredits(number.freeSpinWinnings, number.totalSpinWinnings);
        if (s.freeSpins() > 0) {
            number.totalSpinWinnings = 0;
            runRespins();
            return;
        }
        number.totalSpinWinnings = number.freeSpinWinnings;
        number.amountWon = 0;
        number.freeSpinWinnings = 0;
    }
    // Nothing won ends the round; after a coin explosion the win is credited and the round ends.
    if (number.totalSpinWinnings == 0) return roundOver();
    if (boolean.didCoinExplodeRun) {
        creditWin();
        m_.updateTextFields();
        m_.app().saveStore();
        return roundOver();
    }
    // Double credits, then the celebration or the big-win picture.
    if (m_.isDoubleCredits()) {
        number.totalSpinWinnings = addCredits(number.totalSpinWinnings, number.totalSpinWinnings);
        if (s_.watchers.doubled) s_.watchers.doubled();
    }
    const double bet = s.betAmount();
    const math::WinTiers tiers = math::winTiers(number.maxWin);
    if (number.totalSpinWinnings >= tiers.celebrationBets * bet) {
        boolean.didCoinExplodeRun = true;
        coinExplode(5, number.totalSpinWinnings);
        m_.app().sounds->playSound("payoutBig", 1);
        return;
    }
    if (number.totalSpinWinnings >= tiers.bigWinBets * bet && s_.groups.bigWin) {
        Image& pic = newImage(*s_.groups.bigWin, "images/coinexplode/bigwin.png", kCanvasWidth / 2, 500);
        pic.xScale = pic.yScale = 0.3;
        Ref<Image> ref = &pic;
        rt_.sequence(m_.scope(), pic)
            .to({.xScale = 1.2, .yScale = 1.2}, 500)
            .call([ref] { ref->toFront(); })
            .wait(1000)
            .call([ref] { ref->removeSelf(); });
    }
    // The payment.
    boolean.isPayoutRunning = true;
    payWin();
}

// For a bet of 100 and a win of 2000, |100 - 2000| / 2 is 950 ms: 19 ticks of 105, or 1995, with
// the last 5 left to finishCount. Small differences are raised to 250, 500 or 750 ms by the size
// of the bet, and large ones stop at 7500.
void PayoutChain::payWin() {
    const double win = s_.number.totalSpinWinnings;
    if (m_.description().payoutMode == "show") {
        rt_.after(m_.scope(), 300, [this](const TimerEvent&) { m_.app().sounds->playSound("payout", 1); });
        flyWinNumber(win);
        return;
    }
    const double bet = m_.app().storeTable.betAmount();
    const double minDuration = bet <= 25 ? 250 : bet <= 50 ? 500 : 750;
    const double duration = std::clamp(std::abs(bet - win) / 2, minDuration, 7500.0);
    const int ticks = std::max(1, static_cast<int>(std::floor(duration / 50)));
    const double perTick = std::floor(win / ticks);
    if (perTick > 0) m_.app().sounds->playSound("payout", 1);
    // Shared between the ticks and countAdded_, so settleInFlight sees how much has been paid at
    // the moment it steps in.
    auto added = std::make_shared<double>(0);
    countWin_ = win;
    countAdded_ = added;
    payoutTimer_ = rt_.every(m_.scope(), 50, ticks, [this, win, perTick, ticks, added](const TimerEvent& e) {
        // Tested before the share is added, so the sum handed over is exactly what the credits
        // have received.
        if (s_.boolean.stopPayoutRequest) {
            payoutTimer_.cancel();
            return finishCount(win, *added);
        }
        PlayerStore& s = m_.app().storeTable;
        s.setCredits(addCredits(s.credits(), perTick));
        s_.number.amountWon = addCredits(s_.number.amountWon, perTick);
        *added = addCredits(*added, perTick);
        m_.updateTextFields();
        if (e.count == ticks) finishCount(win, *added);
    });
}

void PayoutChain::finishCount(double win, double added) {
    PlayerStore& s = m_.app().storeTable;
    s.setCredits(addCredits(s.credits(), win - added));
    if (s_.watchers.credited) s_.watchers.credited(win);
    m_.record().credited(win);
    s_.number.amountWon = win;
    s_.number.freeSpinWinnings = 0;
    s_.number.totalSpinWinnings = 0;
    roundOver();
}

void PayoutChain::creditWin() {
    PlayerStore& s = m_.app().storeTable;
    s.setCredits(addCredits(s.credits(), s_.number.totalSpinWinnings));
    if (s_.watchers.credited) s_.watchers.credited(s_.number.totalSpinWinnings);
    m_.record().credited(s_.number.totalSpinWinnings);
    s_.number.amountWon = s_.number.totalSpinWinnings;
    s_.number.freeSpinWinnings = 0;
    s_.number.totalSpinWinnings = 0;
}

void PayoutChain::flyWinNumber(double win) {
    Text& t = newText(m_.view(), number_format(win, 0), kCanvasWidth / 2, m_.description().reelMiddleY(),
                      m_.app().fonts[2], 500, 0, TextAlign::Center);
    t.fill = Paint::vertical({0.93f, 0.37f, 0, 1}, {1, 1, 0, 1});
    t.emboss = true;
    t.embossHighlight = {0, 0, 0, 1};
    t.embossShadow = {0, 0, 0, 1};
    Ref<Text> ref = &t;
    const Point to{s_.tables.winTextFieldLocation.x, s_.tables.winTextFieldLocation.y - 7};
    // Shrinks in, holds, then flies to the win field, which swells once; then it is credited. The
    // payment rides on a timer, not on the picture, so nothing that removes the number loses the win.
    rt_.sequence(m_.scope(), t)
        .to({.xScale = 0.2, .yScale = 0.2}, 250)
        .wait(750)
        .to({.x = to.x, .y = to.y, .xScale = 0.07, .yScale = 0.07}, 400)
        .call([ref] { ref->removeSelf(); });
    flightTimer_ = rt_.after(m_.scope(), 1400, [this](const TimerEvent&) {
        if (Text* field = winTextField_.get())
            rt_.tween(m_.scope(), *field, {.xScale = 2.2, .yScale = 2.2},
                      {.time = 300, .easing = Easing::ContinuousLoop});
        creditWin();
        roundOver();
    });
}

// Completes a payment that is still under way, in whichever of its three forms it is: the count,
// the flying number or the celebration. With none of them active it does nothing.
void PayoutChain::settleInFlight() {
    if (payoutTimer_.isPending()) {
        // The timer is cancelled before the rest is paid, so no further tick can add to a win that
        // is already settled.
        payoutTimer_.cancel();
        finishCount(countWin_, countAdded_ ? *countAdded_ : 0);
    } else if (flightTimer_.isPending()) {
        flightTimer_.cancel();  // the number still flies; the win is in the credits already
        creditWin();
        // Only the win is credited here; the round ends when the celebration closes and the chain
        // runs again. The test for a total above 0 makes a repeated call harmless, since the first
        // one clears it.
        roundOver();
    } else if (s_.boolean.didCoinExplodeRun && s_.number.totalSpinWinnings > 0) {
        creditWin();  // the celebration's close then finds nothing left to pay
        m_.updateTextFields();
    }
}

void PayoutChain::coinExplode(int tier, double creditsWon) {
    OverlayOptions o{.isModal = true};
    o.params.typed = CoinExplodeParams{tier, creditsWon};
    showChainOverlay(screens::kCoinExplode, std::move(o));
}

void PayoutChain::roundOver() {
    PlayerStore& s = m_.app().storeTable;
    // Every so many spins a minigame; the extra count keeps this spin from starting a second one.
    // The periodic minigame never follows its own payout, whatever the period: without the flag a
    // period of 1 would start one after another for ever.
    const double every = m_.description().reels.miniGameAfterXSpins;
    const double spins = s.get(store::spins);
    if (every > 0 && !periodicPlayed_ && std::fmod(spins, every) == 0) {
        s.set(store::spins, spins + 1);
        periodicPlayed_ = true;
        startMinigame();
        return;
    }
    periodicPlayed_ = false;
    m_.record().finish();
    m_.autoplay().roundOver();
    // No minigame owed outlives the round.
    s_.owed.drop(OwedSteps::Step::Minigame);
    s_.boolean.isPayoutRunning = false;
    s_.boolean.stopPayoutRequest = false;
    m_.updateTextFields();
    // Perhaps the offer of a rewarded video, then the buttons unlock.
    auto unlock = [this] {
        s_.boolean.areReelsSpinning = false;
        s_.number.freeSpinWinnings = 0;
        m_.updateTextFields();
    };
    const bool offer = !rt_.scenes().overlay() && !m_.isDoubleCredits() &&
                       static_cast<double>(rt_.wallClock().now()) > s.get(store::videoPopupTimer) &&
                       rt_.scenes().showOverlay(screens::kAdPopup, {.isModal = true});
    if (offer)
        rt_.after(m_.scope(), 500, [unlock](const TimerEvent&) { unlock(); });
    else
        unlock();
    // The free-spin background goes, the store is saved and the banner comes back.
    if (freespinBg_) removeFreespinBG();
    m_.app().saveStore();
    rt_.events().emit(kAdListener, AdListenerEvent{"banner", "show"});
    if (s_.watchers.roundOver) s_.watchers.roundOver();
}

void PayoutChain::showFreeSpinPopup(int count) {
    PlayerStore& s = m_.app().storeTable;
    s_.number.scatterIcons = 0;
    s.set(store::freeSpins, s.freeSpins() + count);
    m_.autoplay().featureWon();
    OverlayOptions o{.isModal = true};
    o.params.typed = FreeSpinsParams{count};
    if (!rt_.scenes().showOverlay(screens::kFreeSpins, std::move(o))) {
        // No popup in this build: carry on as its close would.
        rt_.after(m_.scope(), 0, [this](const TimerEvent&) {
            runPayout(0);
            changeToFreespinBG();
        });
    }
}

void PayoutChain::runRespins() {
    rt_.after(m_.scope(), 750, [this](const TimerEvent&) {
        m_.startReelsSpinning();
        m_.reels().startRespinSchedule();
    });
}

void PayoutChain::changeToFreespinBG() {
    Container* reelGroup = m_.reels().reelGroup();
    // Does nothing when a backdrop is already up, as when a series is prolonged, or when there are
    // no reels to stand behind.
    if (freespinBg_ || !reelGroup) return;
    Group& bg = newGroup(m_.view());
    bg.alpha = 0;
    freespinBg_ = &bg;
    Rect& dark = newRect(bg, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    dark.setFillColor(0, 0, 0, 0.7f);
    m_.burst(bg, "images/particles/rain.json", kCanvasWidth / 2, 90);
    const MachineDescription& d = m_.description();
    // Columns count from 1, as reelX expects; it gives 0 for a column without a position.
    for (int c = 1; c <= s_.number.reelColumns; ++c) {
        Rect& r = newRect(bg, d.reelX(c), d.reelMiddleY(), d.window.reelWidth, d.window.reelHeight);
        r.setFillColor(0.71f, 0.76f, 0.84f);
    }
    // Sent back first, then the scene's background after it, which leaves the backdrop between the
    // background and the reels.
    bg.toBack();
    if (m_.background) m_.background->toBack();
    rt_.tween(m_.scope(), bg, {.alpha = 1.0}, {.time = 1000});
}

void PayoutChain::removeFreespinBG() {
    Group* bg = freespinBg_.get();
    if (!bg) return;
    Ref<Group> ref = bg;
    // Emptying the member first marks the backdrop as gone at once, so another can be built during
    // the 500 ms fade. ref still leads to the old group for its removal.
    freespinBg_.reset();
    rt_.sequence(m_.scope(), *bg).to({.alpha = 0.0}, 500).call([ref] { ref->removeSelf(); });
}

void PayoutChain::startMinigame() {
    if (s_.boolean.isInMinigame) return;
    const auto& games = m_.description().minigames;
    if (games.empty()) {
        // No minigame to play: the chain goes on as if one had paid nothing.
        rt_.after(m_.scope(), 0, [this](const TimerEvent&) { runPayout(0); });
        return;
    }
    s_.boolean.isInMinigame = true;
    const std::string& name =
        games[static_cast<size_t>(rt_.random().uniformInt(1, static_cast<int64_t>(games.size())) - 1)];
    // A minigame this build does not have: the machine goes on as if it had paid nothing.
    if (!showChainOverlay(screens::minigame(name), {.isModal = true, .fade = true}))
        s_.boolean.isInMinigame = false;
    else {
        m_.record().minigameStarted();
        m_.autoplay().featureWon();
    }
}

}  // namespace slots
