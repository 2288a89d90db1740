// The machine scene: create builds the machine from its folder in the documented order and stops
// where a file fails (the scene keeps what it built). The layers, bottom to top: background, reel
// window, buttons, text fields, top bar, big win; later layers (the flying win number, the boost
// badges) go above, the free-spin backdrop between background and reels.
#include "machine/CoreScene.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/Events.h"
#include "app/Screens.h"
#include "machine/Levels.h"
#include "utilities/Button.h"
#include "utilities/Colors.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

double addCredits(double a, double b) {
    const double sum = a + b;
    if (std::isnan(sum)) return std::isnan(a) ? 0 : a;
    if (std::isinf(sum)) return std::copysign(std::numeric_limits<double>::max(), sum);
    return sum;
}

CoreScene::CoreScene(App& app)
    : app_(app),
      rt_(app.rt),
      reels_(*this),
      wins_(*this),
      payout_(*this),
      topBar_(*this),
      boosts_(*this),
      gifts_(*this),
      grants_(*this),
      record_(*this),
      autoplay_(*this) {}

// Whatever the machine scheduled belongs to its scope; ending it here covers a scene destroyed
// outside the scene manager too.
CoreScene::~CoreScene() {
    app_.beforeStoreWrite = nullptr;
    scope().end();
}

void CoreScene::setMachineData(Json data) {
    machineData = std::move(data);
    description_ = describeMachine(machineData, reelData, tables.winningCombos);
}

void CoreScene::keepBetPlayable() {
    // A stored bet the machine cannot take (not a positive whole number, or too large to count
    // exactly) would pay the player for spinning or empty the credits in one tap: it takes the
    // ladder's first value. A positive whole bet off the ladder stays, as the ladder's rule says.
    PlayerStore& s = app_.storeTable;
    const double bet = s.betAmount();
    if (std::isfinite(bet) && bet >= 1 && bet == std::floor(bet) && bet <= kMaxWholeCredits) return;
    double first = store::betAmount.fallback;
    for (const auto& v : description_.betAmounts.values)
        if (v) {
            first = *v;
            break;
        }
    s.set(store::betAmount, first);
    app_.saveStore();
}

int CoreScene::paylineCount() const {
    return model ? model->paylineCount : 0;
}

void CoreScene::create(const SceneParams& params) {
    // The machine's folder.
    levelPath = jsonText(params.data, "levelPath", "tarkel");
    files_ = std::make_unique<MachineFiles>(rt_.files(), levelPath,
                                            [this](const std::string& t) { rt_.toasts().show(t); });
    // What the services change outside a spin reaches the machine as events; they know no scene.
    rt_.on<StoreChangedEvent>(scope(), kStoreChanged, [this](const StoreChangedEvent& e) {
        if (e.everything)
            updateEverything();
        else
            updateTextFields();
    });
    rt_.on<DoubleCreditsRewardEvent>(
        scope(), kDoubleCreditsReward,
        [this](const DoubleCreditsRewardEvent& e) { runPowerupItem(PowerupKind::DoubleCredits, e.seconds); });
    // The level and its diamonds, in range before anything reads them.
    {
        PlayerStore& s = app_.storeTable;
        const LevelProgress p = settleLevelProgress(s.level(), s.get(store::totalDiamonds));
        if (p.level != s.level() || !s.number(store::level.key)) s.set(store::level, p.level);
        if (p.totalDiamonds != s.get(store::totalDiamonds) || !s.number(store::totalDiamonds.key))
            s.set(store::totalDiamonds, p.totalDiamonds);
        number.nextLevelDiamonds = nextLevelDiamonds(p.level);
    }
    // The sound manager (made at start-up), with the machine's sound folder.
    if (!app_.sounds) app_.makeSounds();
    app_.sounds->setMachinePath("machines/" + levelPath + "/sounds/");
    // machinedata.json and winningcombos.json.
    auto md = files_->machineData();
    if (!md) return;
    machineData = std::move(*md);
    auto wc = files_->winningCombos();
    if (!wc) return;
    tables.winningCombos = std::move(*wc);
    // The background.
    Group& v = view();
    Image& bg = newImage(v, "machines/" + levelPath + "/images/bg.png");
    bg.anchorX = bg.anchorY = 0;
    background = &bg;
    // Reels (their files first).
    auto rd = files_->reelData();
    if (!rd) return;
    reelData = std::move(*rd);
    auto od = files_->oddsData();
    if (!od) return;
    oddsData = std::move(*od);
    // The checks: the scene's own fields, then the math's. A machine that fails them is not played,
    // and the player is told which file and field, as for any other file fault.
    std::vector<std::string> problems;
    description_ = describeMachine(machineData, reelData, tables.winningCombos, &problems);
    const bool fieldsOk = problems.empty();
    if (!fieldsOk) rt_.toasts().show(problems.front());
    model = files_->checkAndBuild(reelData, oddsData, tables.winningCombos, &problems, fieldsOk);
    for (auto& p : problems) app_.log.line("machine: " + p);
    if (!fieldsOk) model.reset();
    if (!model) return;
    keepBetPlayable();
    // The phone may end the app once it is in the background: a payment in flight is credited and
    // saved before that can happen.
    rt_.onLifecycle(scope(), [this](LifecycleEvent e) {
        if (e == LifecycleEvent::Start) return;  // the machine did its start when it was built (below)
        if (e == LifecycleEvent::Suspend || e == LifecycleEvent::Exit) {
            autoplay_.stop(AutoplayStop::Suspended);
            payout_.settleInFlight();
            topBar_.settleInFlight();
            app_.saveStore();
        }
        gifts_.onSystemEvent(e);
    });
    number.maxWin = model->maxWin;
    tables.minComboForPayout = model->minComboForPayout;
    reels_.setupReels();
    // The layers above the reels.
    groups.buttonGroup = &newGroup(v);
    groups.textFieldsGroup = &newGroup(v);
    groups.topBarGroup = &newGroup(v);
    groups.bigWin = &newGroup(v);
    topBar_.setupTopBar();
    topBar_.setupDiamondBar();
    // Buttons, then text fields.
    setupButtons();
    setupTextFields();
    built_ = true;
    // The round under way reaches the disk with every write of the store; one the last run left open
    // is finished once the machine is free (after the splash), the buttons locked until then.
    app_.beforeStoreWrite = [this] { record_.sync(); };
    // A machine built again in the same run (a replaced scene) leaves the old one's round as it stood.
    if (std::exchange(app_.finishLastRound, false))
        grants_.whenIdle([this] { record_.resume(); });
    else
        record_.closeLeftOver();
    record_.reconcile();
    // The machine comes up with the app: what a start does (the badges, the banner, the gift) runs now.
    gifts_.attach();
    gifts_.onSystemEvent(LifecycleEvent::Start);
}

void CoreScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will || !app_.sounds) return;
    app_.applySoundLevels();
    if (!app_.storeTable.soundEffects()) app_.sounds->mute();
}

void CoreScene::setupTextFields() {
    const auto read = files_->textFields();
    const auto fields = describeTextFields(read.records, read.complete, app_.fonts[1]);
    for (const TextFieldLayout& f : fields.items) {
        const std::string text = str_replace("*APP_NAME", rt_.device().appDisplayName(), f.defaultText);
        Text& t = newText(*groups.textFieldsGroup, text, f.x, f.y, f.font, f.size);
        t.id = f.id;
        if (f.color) t.setFillColor((*f.color)[0] / 255, (*f.color)[1] / 255, (*f.color)[2] / 255);
        t.anchorX = f.align == "left" ? 0 : f.align == "right" ? 1 : 0.5;
        t.align = f.align == "left"    ? TextAlign::Left
                  : f.align == "right" ? TextAlign::Right
                                       : TextAlign::Center;
        if (!f.role) continue;
        textFields_.push_back({&t, *f.role});
        if (*f.role == TextFieldId::AmountWon) {
            payout_.winTextField_ = &t;
            tables.winTextFieldLocation = {t.x, t.y};
        }
    }
    if (!fields.complete) rt_.toasts().show("textfields.json MISSING");
    updateTextFields();
}

void CoreScene::updateEverything() {
    updateTextFields();
    topBar_.updateDiamondBar();
    topBar_.updateThumbnail();
}

void CoreScene::updateTextFields() {
    if (!groups.textFieldsGroup) return;
    const PlayerStore& s = app_.storeTable;
    const double freeSpins = s.freeSpins();
    const Paint yellow = Paint::solid({1, 1, 0, 1});
    const Paint calm = Paint::vertical({1, 1, 1, 1}, {0.81f, 0.81f, 0.9f, 1});
    for (const ShownField& field : textFields_) {
        Text* t = field.text.get();
        if (!t) continue;
        switch (field.role) {
            case TextFieldId::Credits:
                t->setText(number_format(s.credits(), 0));
                break;
            case TextFieldId::AmountWon:
                // Every amount the player reads carries thousands commas, as the credits beside it do.
                t->setText(number_format(
                    std::floor(number.freeSpinWinnings > 0 ? number.freeSpinWinnings : number.amountWon), 0));
                break;
            case TextFieldId::BetAmount:
                t->setText(number_format(s.betAmount(), 0));
                break;
            case TextFieldId::TotalBet:
                t->setText(number_format(paylineCount() * s.betAmount(), 0));
                break;
            case TextFieldId::MachineData:
                if (s.get(store::spins) <= app_.sessionStartSpins) break;  // keeps its default text
                if (number.freeSpinWinnings > 0 && freeSpins <= 0) {
                    t->setText("Free Spin Winnings : " + number_format(number.freeSpinWinnings, 0));
                    t->fill = yellow;
                } else if (number.amountWon > 0) {
                    t->setText("Spin pays : " + number_format(number.amountWon, 0));
                    t->fill = yellow;
                } else if (freeSpins > 0) {
                    t->setText("Free spins remaining: " + numberText(freeSpins));
                    t->fill = Paint::solid({0.4f, 0.72f, 1, 1});
                } else if (boolean.areReelsSpinning) {
                    t->setText("Playing " + std::to_string(paylineCount()) + " Paylines, Good Luck!");
                    t->fill = calm;
                } else {
                    t->setText("no win spin again");
                    t->fill = calm;
                }
                break;
        }
    }
    boosts_.refreshDoubleDiamondCaption();
}

void CoreScene::setupButtons() {
    const auto read = files_->buttons();
    const auto buttons = describeButtons(read.records, read.complete);
    const std::string base = "machines/" + levelPath + "/images/buttons/";
    for (const ButtonLayout& button : buttons.items) {
        const std::optional<ButtonId> role = button.role;
        auto tap = [this, role](Point at) {
            if (role) buttonTap(*role, at);
        };
        const std::string rest = base + button.defaultImage, over = base + button.overImage;
        // SPIN held down opens the autoplay panel instead of spinning.
        Group& b = role == ButtonId::Spin
                       ? newButton(*groups.buttonGroup, rest, over, button.x, button.y, tap,
                                   ButtonHold{rt_, scope(), [this] { openAutoplayPanel(); }})
                       : newButton(*groups.buttonGroup, rest, over, button.x, button.y, tap);
        b.id = button.id;
    }
    if (!app_.storeTable.soundEffects())
        if (auto* sb = groups.buttonGroup->findById(std::string(idName(kButtonIds, ButtonId::Sound))))
            sb->toBack();
    if (!buttons.complete) rt_.toasts().show("buttons.json MISSING");
}

void CoreScene::buttonTap(ButtonId id, Point at) {
    if (id == ButtonId::Spin) spinTouch_ = at;
    buttonTap(id);
    spinTouch_.reset();
}

void CoreScene::buttonTap(ButtonId id) {
    auto tapSound = [this] { app_.sounds->playSound("tap", 1, -1); };
    if (id == ButtonId::Sound || id == ButtonId::SoundMute) {
        const bool on = !app_.storeTable.soundEffects();
        app_.storeTable.set(store::soundeffects, on);
        if (on)
            app_.sounds->unMute();
        else
            app_.sounds->mute();
        app_.designEvent(on ? "Buttons:Un-Mute" : "Buttons:Mute");
        app_.saveStore();
        if (auto* b = groups.buttonGroup->findById(std::string(idName(kButtonIds, id)))) b->toBack();
        tapSound();
        return;
    }
    if (id == ButtonId::Spin) {
        if (autoplay_.running()) {
            autoplay_.stop(AutoplayStop::Tapped);  // the spin under way plays out as usual
            return;
        }
        if (!isLocked()) {
            spinButtonPressed();
        } else if (description_.reels.allowInstantStop) {
            if (reels_.stopsPending()) {
                reels_.instantStop();
            } else if (boolean.isPayoutRunning) {
                boolean.stopPayoutRequest = true;
            }
        }
        return;
    }
    // A screen asked for ends autoplay, even when the spin under way keeps it from opening yet.
    if (id == ButtonId::Leaderboards || id == ButtonId::Powerups || id == ButtonId::Paylines)
        autoplay_.stop(AutoplayStop::Screen);
    if (isLocked()) return;  // everything else waits for the spin (or a waiting grant) to end
    switch (id) {
        case ButtonId::Leaderboards:
            app_.designEvent("Buttons:Leaderboard");
            app_.networkcalls->submitUsersData(true, true);
            break;
        case ButtonId::Powerups:
            app_.designEvent("Buttons:Powerups");
            rt_.scenes().showOverlay(screens::kPowerups, {.isModal = true, .fade = true});
            break;
        case ButtonId::Paylines:
            app_.designEvent("Buttons:Paylines");
            rt_.scenes().showOverlay(screens::kPayInfo, {.isModal = true});
            break;
        case ButtonId::MaxBet:
            maxBet();
            break;
        case ButtonId::LowerBet:
        case ButtonId::HigherBet:
            updateBetAmount(id == ButtonId::LowerBet ? "lower" : "higher");
            break;
        case ButtonId::Options:
            rt_.toasts().show("Options Button Tapped", 1000);
            payout_.coinExplode(5, 50000);
            break;
        default:
            break;  // the bet's own field: a tap and nothing more
    }
    tapSound();
}

void CoreScene::updateBetAmount(const std::string& direction) {
    if (app_.isDebug) app_.log.line(direction + " bet");
    const auto& values = description_.betAmounts.values;
    if (values.empty()) return;
    if (description_.diamondsEnabled && groups.topBarGroup) {
        // The hint that levels unlock bets, shown for a second.
        if (auto* old = groups.topBarGroup->findById("moreDiamonds")) old->removeSelf();
        Image& hint = newImage(*groups.topBarGroup, "images/more-diamonds.png", kCanvasWidth / 2, 640);
        hint.id = "moreDiamonds";
        Ref<Image> ref = &hint;
        rt_.after(scope(), 1000, [ref](const TimerEvent&) {
            if (ref) ref->removeSelf();
        });
    }
    const double perStep = std::max(1.0, description_.betAmounts.levelsNeededToNextBet);
    const int count = static_cast<int>(values.size());
    // A stored level out of all reason (negative, huge) must not push the pick off the ladder.
    const double level = std::clamp(app_.storeTable.level(), 0.0, 1e6);
    const int limit = std::clamp(static_cast<int>(std::floor(level / perStep)) + 6, 1, count);
    int i = 0;
    for (int k = 0; k < count; ++k)
        if (values[k] && *values[k] == app_.storeTable.betAmount()) i = k + 1;
    i += direction == "higher" ? 1 : -1;
    int pick = 1;
    if (i >= 1 && i <= limit)
        pick = i;
    else if (i == 0)
        pick = limit;
    if (values[pick - 1]) app_.storeTable.set(store::betAmount, *values[pick - 1]);
    updateTextFields();
    app_.saveStore();
}

void CoreScene::maxBet() {
    const auto& values = description_.betAmounts.values;
    if (!values.empty() && values.back()) app_.storeTable.set(store::betAmount, *values.back());
    updateTextFields();
}

void CoreScene::spinButtonPressed() {
    if (!model) return;
    keepBetPlayable();  // the store may have changed since (a restore from the server)
    PlayerStore& s = app_.storeTable;
    // The last spin's effects go.
    wins_.clearEffects();
    if (groups.bigWin) groups.bigWin->removeAll();
    tables.tmpReelIcons.resize(0, 0);
    // The bet, or a top-up when the credits run low.
    const bool paid = canPaySpin();
    s.setCredits(addCredits(s.credits(), -s.betAmount()));
    app_.saveStore();
    if (!paid) {
        rt_.toasts().show("You're running low on credits. Here is 500 more.", 1500);
        s.setCredits(addCredits(s.credits(), 500));
        app_.saveStore();
        updateTextFields();
        return;
    }
    if (state_.watchers.betTaken) state_.watchers.betTaken(s.betAmount());
    // The spin, its diamonds flying up from the spin button, and the stop schedule.
    record_.begin(s.betAmount());
    startReelsSpinning();
    if (description_.diamondsEnabled) {
        // From the finger; a spin started without one (a powerup, a console) from the button's centre.
        std::optional<Point> from = spinTouch_;
        if (!from && groups.buttonGroup)
            if (DisplayObject* button =
                    groups.buttonGroup->findById(std::string(idName(kButtonIds, ButtonId::Spin)))) {
                const Bounds b = button->contentBounds();
                from = Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
            }
        if (from) runDiamondPayout(from->x, from->y, s.betAmount() * (isDoubleDiamonds() ? 2 : 1));
    }
    reels_.startStopSchedule();
}

bool CoreScene::canPaySpin() const {
    const PlayerStore& s = app_.storeTable;
    return addCredits(s.credits(), -s.betAmount()) >= s.betAmount();
}

void CoreScene::openAutoplayPanel() {
    if (!model || rt_.scenes().overlay() || rt_.scenes().busy()) return;
    autoplay_.stop(AutoplayStop::Screen);
    rt_.scenes().showOverlay(screens::kAutoplay, {.isModal = true});
}

bool CoreScene::isDoubleDiamonds() const {
    const double doubleTime = app_.storeTable.get(store::doubleDiamondTime);
    return doubleTime == app_.storeTable.level() || doubleTime > static_cast<double>(rt_.wallClock().now());
}

}  // namespace slots
