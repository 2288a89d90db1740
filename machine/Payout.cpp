// The money side: paying for a spin, the payout chain that sequences the end of every spin (one
// popup per run, each closing back into the chain), free spins and their backdrop, and the payment
// itself, shown or counted. Overlays this build does not have yet are skipped as if they had closed
// at once with nothing to pay, so the chain always reaches roundOver.
#include <cmath>

#include "app/Events.h"
#include "machine/CoreScene.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

// Returns true when the overlay opened; its close then runs the chain again. Otherwise a 0 ms
// timer makes that call, so the chain goes on after the present caller has finished instead of
// inside it.
bool CoreScene::showChainOverlay(const std::string& name, OverlayOptions options) {
    if (rt_.scenes().showOverlay(name, std::move(options))) return true;
    rt_.after(0, [this](const TimerEvent&) { runPayout(0); });
    return false;
}

void CoreScene::spinButtonPressed() {
    if (!model) return;
    PlayerStore& s = app_.storeTable;
    // 1. The last spin's effects go.
    rt_.tweens().cancelTag(kEffectsTag);
    if (groups.bigWin) groups.bigWin->removeAll();
    boxesTimer_.cancel();
    tables.tmpReelIcons.resize(0, 0);
    tables.winningPaylines.winningPaylines.clear();  // the lines belong to the grid just emptied
    // 2.-3. The bet, or a top-up when the credits run low.
    s.setCredits(s.credits() - s.betAmount());
    app_.saveStore();
    // The test is on what is left after the bet. With a bet of 50, 120 credits leave 70 and the
    // reels start; 90 leave 40, which becomes 540, and this press starts no spin.
    if (s.credits() < s.betAmount()) {
        rt_.toasts().show("You're running low on credits. Here is 500 more.", 1500);
        s.setCredits(s.credits() + 500);
        app_.saveStore();
        updateTextFields();
        return;
    }
    // 4. The spin, its diamonds flying up from the spin button, and the stop schedule.
    startReelsSpinning();
    if (jsonFlag(jsonRecord(machineData, "diamonds"), "enabled") && groups.buttonGroup) {
        // The diamonds need the button only for their starting point, its centre. Without a button
        // of that id they are left out and the spin goes on.
        if (DisplayObject* button = groups.buttonGroup->findById("spinButton")) {
            const Bounds b = button->contentBounds();
            runDiamondPayout((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2,
                             s.betAmount() * (isDoubleDiamonds() ? 2 : 1));
        }
    }
    startStopSchedule();
}

// Works as a state machine: each run takes the first thing still pending, clears its flag and
// returns, and the next run finds the one after it. A five in a row with a level-up therefore
// takes three runs: one popup, the other popup, then the money. A flag left set would show its
// popup again on every run.
void CoreScene::runPayout(double amount) {
    // An infinite amount would pass the test below and stay in the totals for good. Zero and
    // negative amounts add nothing and just move the chain on.
    if (!std::isfinite(amount)) amount = 0;
    PlayerStore& s = app_.storeTable;
    const Json& reels = jsonRecord(machineData, "reels");
    // 1. An amount joins what the spin owes.
    if (amount > 0) {
        boolean.isInMinigame = false;
        // While free spins remain the amount is gathered with their winnings and paid when they
        // end; otherwise it is part of this spin's total.
        if (s.freeSpins() > 0)
            number.freeSpinWinnings += amount;
        else
            number.totalSpinWinnings += amount;
        return runPayout(0);
    }
    // 2.-6. One popup per run of the chain, in this order.
    if (tables.isSpecialIconMinigame) {
        tables.isSpecialIconMinigame = false;
        rt_.after(250, [this](const TimerEvent&) { startMinigame(); });
        return;
    }
    if (boolean.isFiveInARow) {
        boolean.isFiveInARow = false;
        showChainOverlay("scenes.fiveinrow", {.isModal = true});
        app_.sounds->playSound("payoutBig", 1);
        return;
    }
    // A count already owed replaces the one from the machine's file, and both causes share one
    // popup. With scatterIconsNeeded at 0 the second half is off, since any scatter count would
    // otherwise satisfy it.
    if (number.freeSpinsOwed > 0 ||
        (scatterIconsNeeded() > 0 && number.scatterIcons >= scatterIconsNeeded())) {
        int count = static_cast<int>(jsonNumber(reels, "freeSpinsFromScatters", 10));
        if (number.freeSpinsOwed > 0) count = number.freeSpinsOwed, number.freeSpinsOwed = 0;
        showFreeSpinPopup(count);
        number.scatterIcons = 0;
        return;
    }
    if (boolean.didUserlevelUp) {
        boolean.didUserlevelUp = false;
        updateTextFields();
        OverlayOptions o{.isModal = true};
        o.params.data["getLevel"] = s.level();
        showChainOverlay("scenes.levelup", std::move(o));
        return;
    }
    if (boolean.isGiftPopupOwed) {
        boolean.isGiftPopupOwed = false;
        showChainOverlay("scenes.giftpopup", {.isModal = true, .fade = true});
        return;
    }
    // 7. The winning lines cycle while the rest goes on.
    if (!tables.winningPaylines.winningPaylines.empty()) drawBoxes();
    // 8. Free spins gather their winnings and run on.
    if (s.freeSpins() > 0 || number.freeSpinWinnings > 0) {
        number.freeSpinWinnings += number.totalSpinWinnings;
        if (s.freeSpins() > 0) {
            number.totalSpinWinnings = 0;
            runRespins();
            return;
        }
        number.totalSpinWinnings = number.freeSpinWinnings;
        number.amountWon = 0;
        number.freeSpinWinnings = 0;
    }
    // 9.-10.
    if (number.totalSpinWinnings == 0) return roundOver();
    // This is the second pass, after the celebration. It has to stand before the doubling, because
    // the stored total was already doubled on the first pass.
    if (boolean.didCoinExplodeRun) {
        creditWin();
        updateTextFields();
        app_.saveStore();
        return roundOver();
    }
    // 11.-12. Double credits, then the celebration or the big-win picture.
    if (isDoubleCredits()) number.totalSpinWinnings *= 2;
    const double bet = s.betAmount();
    // With a maxWin of 1000 and a bet of 10, the celebration starts at 2500.
    if (number.totalSpinWinnings >= 0.25 * number.maxWin * bet) {
        // Set before the overlay is asked for, so that the next run credits the win whether the
        // celebration was shown or skipped.
        boolean.didCoinExplodeRun = true;
        coinExplode(5, number.totalSpinWinnings);
        app_.sounds->playSound("payoutBig", 1);
        return;
    }
    if (number.totalSpinWinnings >= 20 * bet && groups.bigWin) {
        Image& pic = newImage(*groups.bigWin, "images/coinexplode/bigwin.png", kCanvasWidth / 2, 500);
        pic.xScale = pic.yScale = 0.3;
        // The next press of the spin button empties this group, so both callbacks check that the
        // picture still exists.
        Ref<Image> ref = &pic;
        rt_.tween(pic, {.xScale = 1.2, .yScale = 1.2}, {.time = 500, .onComplete = [ref] {
                                                            if (ref) ref->toFront();
                                                        }});
        rt_.after(1500, [ref](const TimerEvent&) {
            if (ref) ref->removeSelf();
        });
    }
    // 13. The payment.
    boolean.isPayoutRunning = true;
    payWin();
}

// Counts the win into the credits every 50 ms. For a bet of 50 and a win of 1250, |50 - 1250| / 2
// gives 600 ms, so 12 ticks of 104. They add up to 1248, and finishCount pays the last 2. The
// limits on the duration keep a count between 5 and 150 ticks.
void CoreScene::payWin() {
    const double win = number.totalSpinWinnings;
    if (jsonText(machineData, "payoutMode", "count") == "show") {
        rt_.after(300, [this](const TimerEvent&) { app_.sounds->playSound("payout", 1); });
        flyWinNumber(win);
        return;
    }
    const double bet = app_.storeTable.betAmount();
    const double minDuration = bet <= 25 ? 250 : bet <= 50 ? 500 : 750;
    const double duration = std::clamp(std::abs(bet - win) / 2, minDuration, 7500.0);
    const int ticks = std::max(1, static_cast<int>(std::floor(duration / 50)));
    const double perTick = std::floor(win / ticks);
    // A win smaller than the number of ticks rounds down to 0 per tick: the count runs silently
    // and finishCount pays the whole win at its end.
    if (perTick > 0) app_.sounds->playSound("payout", 1);
    auto added = std::make_shared<double>(0);
    payoutTimer_ = rt_.every(50, ticks, [this, win, perTick, ticks, added](const TimerEvent& e) {
        // A stop request is noticed at the next tick, which adds no share of its own and pays all
        // that is left at once.
        if (boolean.stopPayoutRequest) {
            payoutTimer_.cancel();
            return finishCount(win, *added);
        }
        PlayerStore& s = app_.storeTable;
        s.setCredits(s.credits() + perTick);
        number.amountWon += perTick;
        *added += perTick;
        updateTextFields();
        if (e.count == ticks) finishCount(win, *added);
    });
}

// added is what the ticks have paid so far, so the credits rise by exactly the rest, after a full
// count or a stopped one.
void CoreScene::finishCount(double win, double added) {
    PlayerStore& s = app_.storeTable;
    s.setCredits(s.credits() + (win - added));
    number.amountWon = win;
    number.freeSpinWinnings = 0;
    number.totalSpinWinnings = 0;
    roundOver();
}

// The total must be read for both the credits and amountWon before it is cleared. Saving and
// ending the round are left to the caller.
void CoreScene::creditWin() {
    PlayerStore& s = app_.storeTable;
    s.setCredits(s.credits() + number.totalSpinWinnings);
    number.amountWon = number.totalSpinWinnings;
    number.freeSpinWinnings = 0;
    number.totalSpinWinnings = 0;
}

void CoreScene::flyWinNumber(double win) {
    const Json& data = jsonRecord(reelData, "data");
    const double midY = jsonNumber(data, "reelLocationY") + jsonNumber(data, "reelHeight") / 2;
    Text& t =
        newText(view(), numberText(win), kCanvasWidth / 2, midY, app_.fonts[2], 500, 0, TextAlign::Center);
    t.fill = Paint::vertical({0.93f, 0.37f, 0, 1}, {1, 1, 0, 1});
    t.emboss = true;
    t.embossHighlight = {0, 0, 0, 1};
    t.embossShadow = {0, 0, 0, 1};
    Ref<Text> ref = &t;
    const Point to{tables.winTextFieldLocation.x, tables.winTextFieldLocation.y - 7};
    rt_.tween(t, {.xScale = 0.2, .yScale = 0.2}, {.time = 250});
    // The delay runs from the start, beside the 250 ms shrink, so the number holds for 750 ms
    // before it flies.
    rt_.tween(t, {.x = to.x, .y = to.y, .xScale = 0.07, .yScale = 0.07},
              {.time = 400, .delay = 1000, .onComplete = [this, ref] {
                   if (ref) ref->removeSelf();
                   if (Text* field = winTextField_.get())
                       rt_.tween(*field, {.xScale = 2.2, .yScale = 2.2},
                                 {.time = 300, .easing = Easing::ContinuousLoop});
                   creditWin();
                   roundOver();
               }});
}

// Pays nothing itself. The run of the chain that follows finds didCoinExplodeRun set and credits
// the win.
void CoreScene::coinExplode(int tier, double creditsWon) {
    OverlayOptions o{.isModal = true};
    o.params.data["tier"] = tier;
    o.params.data["creditsWon"] = creditsWon;
    showChainOverlay("scenes.coinexplode2", std::move(o));
}

void CoreScene::roundOver() {
    PlayerStore& s = app_.storeTable;
    const Json& reels = jsonRecord(machineData, "reels");
    // 1. Every so many spins a minigame; the extra count keeps this spin from starting a second one.
    const double every = jsonNumber(reels, "miniGameAfterXSpins", 0);
    const double spins = s.number("stats.spins").value_or(0);
    if (every > 0 && std::fmod(spins, every) == 0) {
        s.set("stats.spins", spins + 1);
        startMinigame();
        return;
    }
    // 2.
    tables.isSpecialIconMinigame = false;
    boolean.isPayoutRunning = false;
    boolean.stopPayoutRequest = false;
    updateTextFields();
    // 3. Perhaps the offer of a rewarded video, then the buttons unlock.
    auto unlock = [this] {
        boolean.areReelsSpinning = false;
        number.freeSpinWinnings = 0;
        updateTextFields();
    };
    // showOverlay stands last because it has an effect: it is reached only with no overlay open,
    // no double credits running and the stored time passed.
    const bool offer = !rt_.scenes().overlay() && !isDoubleCredits() &&
                       static_cast<double>(rt_.wallClock().now()) > s.number("videoPopupTimer").value_or(0) &&
                       rt_.scenes().showOverlay("scenes.adPopup", {.isModal = true});
    if (offer)
        rt_.after(500, [unlock](const TimerEvent&) { unlock(); });
    else
        unlock();
    // 4.-6.
    if (freespinBg_) removeFreespinBG();
    app_.saveStore();
    rt_.events().emit(kAdListener, AdListenerEvent{"banner", "show"});
}

// New free spins join those still left: 4 left and 10 won make 14. They are stored before the
// popup opens, so the chain already sees them when it resumes.
void CoreScene::showFreeSpinPopup(int count) {
    number.scatterIcons = 0;
    app_.storeTable.set("freeSpins", app_.storeTable.freeSpins() + count);
    OverlayOptions o{.isModal = true};
    o.params.data["freeSpins"] = count;
    if (!rt_.scenes().showOverlay("scenes.freespins", std::move(o))) {
        // No popup in this build: carry on as its close would.
        rt_.after(0, [this](const TimerEvent&) {
            // A free spin started by this run waits 750 ms, so the backdrop is set up before its
            // reels move.
            runPayout(0);
            changeToFreespinBG();
        });
    }
}

void CoreScene::runRespins() {
    rt_.after(750, [this](const TimerEvent&) {
        startReelsSpinning();
        const Json& reels = jsonRecord(machineData, "reels");
        const double between = jsonNumber(reels, "lengthBetweenReelsStop", 250);
        // The same handle holds first the wait for spinLength and then the repeating stop, so
        // cancelling it works in either phase. The repeat runs once per column, and its count is
        // the column asked to stop.
        reelStopTimer = rt_.after(jsonNumber(reels, "spinLength", 1000), [this, between](const TimerEvent&) {
            reelStopTimer =
                rt_.every(between, number.reelColumns, [this](const TimerEvent& e) { requestStop(e.count); });
        });
    });
}

void CoreScene::changeToFreespinBG() {
    // More free spins won under an existing backdrop keep that one instead of stacking a second.
    if (freespinBg_ || !reelGroup_) return;
    Group& v = view();
    Group& bg = newGroup(v);
    bg.alpha = 0;
    freespinBg_ = &bg;
    Rect& dark = newRect(bg, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    dark.setFillColor(0, 0, 0, 0.7f);
    burst(bg, "images/particles/rain.json", kCanvasWidth / 2, 90);
    const Json& data = jsonRecord(reelData, "data");
    const double top = jsonNumber(data, "reelLocationY"), w = jsonNumber(data, "reelWidth", 132),
                 h = jsonNumber(data, "reelHeight", 420);
    for (int c = 1; c <= number.reelColumns; ++c) {
        Rect& r = newRect(bg, reelX(c), top + h / 2, w, h);
        r.setFillColor(0.71f, 0.76f, 0.84f);
    }
    // The order matters: whatever is sent back last lies rearmost, so the scene's background ends
    // up behind the backdrop and not over it.
    bg.toBack();
    if (background_) background_->toBack();
    rt_.tween(bg, {.alpha = 1.0}, {.time = 1000});
}

void CoreScene::removeFreespinBG() {
    Group* bg = freespinBg_.get();
    if (!bg) return;
    Ref<Group> ref = bg;
    // The member is released before the fade, so a new backdrop can be built while the old one is
    // still fading. The local ref keeps track of the old group until it is removed.
    freespinBg_.reset();
    rt_.tween(*bg, {.alpha = 0.0}, {.time = 500, .onComplete = [ref] {
                                        if (ref) ref->removeSelf();
                                    }});
}

}  // namespace slots
