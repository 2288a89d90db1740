// The level-up popup's view, bottom to top: the dim layer, the level-up sparkles, the panel, the OK
// button, the level in the panel's star, then three columns: the level's reward, the credit reward
// and the minigame button. Everything it schedules belongs to its scope.
#include "scenes/LevelUpPopup.h"

#include <cmath>

#include "app/App.h"
#include "app/Events.h"
#include "engine/particles/ParticleEmitter.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"
#include "utilities/Button.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

namespace {
constexpr const char* kDir = "images/level-up/";
constexpr const char* kFont = "system";
constexpr double kColumnWidth = 180;  // inside each of the panel's three boxes

// A zero or negative divisor answers no, so a machine without a bet step never matches.
bool multipleOf(double value, double divisor) {
    return divisor > 0 && std::fmod(value, divisor) == 0;
}

// A column's text at its size, made smaller only when it would spill out of its box.
Text& columnText(Group& g, const std::string& text, double x, double y, double size) {
    // The width is measured again after each step down. Shrinking stops at size 10, even if the
    // text is still too wide.
    Text& t = newText(g, text, x, y, kFont, size);
    while (t.width() > kColumnWidth && size > 10) t.setSize(size -= 1);
    return t;
}
}  // namespace

LevelUpPopup::Reward LevelUpPopup::chooseReward(double level, double storeLevel, double levelsNeededToNextBet,
                                                size_t betValues, bool diamondsEnabled) {
    if (multipleOf(level, levelsNeededToNextBet)) {
        if (std::floor(storeLevel / 3) <= static_cast<double>(betValues))
            return {Rule::MaxBet, "MAX BET", "INCREASED", "max-bet.png"};
        return {Rule::LadderFreeSpins, "10 Free", "Spins", "spins.png"};
    }
    if (multipleOf(level, 4) && diamondsEnabled)
        return {Rule::DoubleDiamonds, "DOUBLE", "DIAMONDS", "double-diamond.png"};
    if (multipleOf(level, 3) && diamondsEnabled)
        return {Rule::DiamondIncrease, "DIAMOND", "INCREASE", "diamond.png"};
    if (std::fmod(level, 2) != 0) return {Rule::FreeSpins, "10 Free", "Spins", "spins.png"};
    return {Rule::FreeGift, "Free", "Gift", "gift.png"};
}

void LevelUpPopup::applyReward(const Reward& reward) {
    PlayerStore& s = app_.storeTable;
    switch (reward.rule) {
        case Rule::LadderFreeSpins:
        case Rule::FreeSpins:
            s.set(store::freeSpins, s.freeSpins() + 10);
            break;
        case Rule::DoubleDiamonds:
            // Double diamonds for the whole of this level: until the next level-up. The bar's caption
            // says so from now, not from the next refresh after whatever screen comes next.
            s.set(store::doubleDiamondTime, s.level());
            if (Machine* machine = machineBelow(*this)) machine->updateTextFields();
            break;
        case Rule::FreeGift:
            if (Machine* machine = machineBelow(*this)) machine->state().owed.add(OwedSteps::Step::Gift);
            break;
        case Rule::MaxBet:  // the higher bet comes with the level itself
        case Rule::DiamondIncrease:
            break;
    }
}

void LevelUpPopup::create(const SceneParams& params) {
    openedAt_ = app_.rt.wallClock().now();
    const auto* p = params.as<LevelUpParams>();
    const double level =
        p && std::isfinite(p->level) && p->level > 0 ? std::floor(p->level) : app_.storeTable.level();
    Group& g = view();
    // The dim layer and the sparkles.
    popups::dimLayer(g, 0.6);
    if (auto* sparkles = dynamic_cast<ParticleEmitter*>(
            app_.burst(g, "images/particles/level-up.json",
                          "images/particles/level-up.png", 1.4, 1)))
        sparkles->setMaxParticles(100);
    Image& panel = newImage(g, std::string(kDir) + "bg.png", kCanvasWidth / 2, kCanvasHeight / 2);
    const double top = panel.y - panel.height() / 2, bottom = panel.y + panel.height() / 2;
    Group& okButton =
        newButton(g, std::string(kDir) + "ok-button.png", std::string(kDir) + "ok-button-pressed.png",
                  kCanvasWidth / 2, bottom - 56, [this] { ok(); });
    okButton.id = "levelUpOk";
    // The new level.
    Text& number = newText(g, numberText(level), kCanvasWidth / 2, top + 80, kFont, 55);
    number.setFillColor(0, 0, 0);
    number.emboss = true;
    number.id = "levelUpLevel";
    // The reward this level brings.
    const Machine* machine = machineBelow(*this);
    const double levelsPerBet = machine ? machine->description().betAmounts.levelsNeededToNextBet : 1;
    const size_t betValues = machine ? machine->description().betAmounts.values.size() : 0;
    const bool diamonds = machine && machine->description().diamondsEnabled;
    const Reward reward = chooseReward(level, app_.storeTable.level(), levelsPerBet, betValues, diamonds);
    applyReward(reward);
    const double lineY = panel.y - 30;
    Text& line1 = columnText(g, reward.line1, kRewardColumnX, lineY, 45);
    line1.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.85f, 0.4f, 1});
    line1.id = "levelUpRewardLine1";
    columnText(g, reward.line2, kRewardColumnX, lineY + 35, 30).id = "levelUpRewardLine2";
    newImage(g, kDir + reward.image, kRewardColumnX, lineY + 175).id = "levelUpRewardImage";
    // A prize, so a game draw.
    credits_ = static_cast<double>(app_.rt.random().uniformInt(2, 5)) * 50;
    Text& credits = columnText(g, number_format(credits_, 0), kCanvasWidth / 2, lineY, 45);
    credits.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.85f, 0.4f, 1});
    credits.id = "levelUpCredits";
    columnText(g, "CREDITS", kCanvasWidth / 2, lineY + 35, 30);
    newImage(g, std::string(kDir) + "money-bag.png", kCanvasWidth / 2, lineY + 175);
    Group& minigame = newButton(g, std::string(kDir) + "minigame-button.png",
                                std::string(kDir) + "minigame-button-pressed.png", kMinigameColumnX,
                                panel.y + 80, [this] { unlockMinigame(); });
    minigame.id = "levelUpMinigame";
    minigameButton_ = &minigame;
    // The fanfare; the store is saved and sent.
    if (app_.sounds) {
        if (!app_.sounds->has("levelup")) app_.sounds->addStream("levelup", "sounds/levelup.mp3", 1);
        app_.sounds->playSound("levelup", 1);
    }
    app_.saveStore();
    if (app_.networkcalls) app_.networkcalls->submitUsersData(false, false);
}

void LevelUpPopup::unlockMinigame() {
    if (minigameUsed_) return;
    minigameUsed_ = true;
    // The minigame is the player's at the release, whatever the advert does.
    app_.rt.events().emit(kAdListener, AdListenerEvent{"video", "show"});
    if (Machine* machine = machineBelow(*this)) machine->state().owed.add(OwedSteps::Step::Minigame);
    app_.rt.after(scope(), 150, [this](const TimerEvent&) {
        Group* button = minigameButton_.get();
        if (!button) return;
        const double x = button->x, y = button->y;
        button->removeSelf();
        newImage(view(), std::string(kDir) + "minigame-unlocked.png", x, y).id = "levelUpMinigameUnlocked";
    });
}

void LevelUpPopup::ok() {
    // Presses within the first second are ignored: opened at 100.0, a press at 100.6 does nothing
    // and one at 101.0 closes.
    if (app_.rt.wallClock().now() < openedAt_ + 1) return;
    manager().hideOverlay(*this, false);
}

void LevelUpPopup::hide(ScenePhase phase) {
    Machine* machine = machineBelow(*this);
    if (phase == ScenePhase::Will) {
        if (!machine || !machine->state().owed.owes(OwedSteps::Step::Minigame))
            app_.rt.events().emit(kAdListener, AdListenerEvent{"inter", "show"});
        return;
    }
    if (app_.sounds) app_.sounds->removeSound("levelup");
    if (machine) machine->runPayout(credits_);
}

}  // namespace slots
