// Autoplay looks at the machine once a frame: touches reach the game between frames, so that is the
// first moment a player's tap could start the next spin too.
#include "machine/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "app/Screens.h"
#include "machine/CoreScene.h"
#include "utilities/Format.h"
#include "utilities/ScreenArt.h"

namespace slots {

using namespace engine;

// Here 0 comes last and means until stopped, while the lists below open with 0 for off. The first
// entry is also what an unknown stored value falls back to, so a bad count gives 10 spins, not an
// endless run.
const std::vector<int> AutoplayRules::kSpins = {10, 25, 50, 100, 0};
const std::vector<double> AutoplayRules::kWinBets = {0, 10, 25, 50, 100};
const std::vector<double> AutoplayRules::kCreditFloors = {0,     500,   1000,   2500,   5000,   10000,
                                                          25000, 50000, 100000, 250000, 1000000};
const std::vector<double> AutoplayRules::kWinsAbove = {0,     1000,  2500,   5000,   10000,
                                                       25000, 50000, 100000, 250000, 1000000};

namespace {
// The exact comparison works because the choices are whole numbers a double holds exactly. A
// stored 30 for the spins matches nothing and reads as 10; NaN falls back the same way.
template <class T>
T onList(const std::vector<T>& list, double stored) {
    for (T v : list)
        if (static_cast<double>(v) == stored) return v;
    return list.front();
}

// The screens a player opens; the popups and minigames of a round only hold autoplay.
bool playersScreen(const std::string& name) {
    for (const char* s : {screens::kMenu, screens::kSettings, screens::kHistory, screens::kMyProfile,
                          screens::kPowerups, screens::kPayInfo, screens::kPaylines, screens::kDebugger})
        if (name == s) return true;
    return false;
}
}  // namespace

AutoplayRules AutoplayRules::load(const PlayerStore& store) {
    AutoplayRules r;
    r.spins = onList(kSpins, store.get(store::autoplaySpins));
    r.winBets = onList(kWinBets, store.get(store::autoplayWinBets));
    r.onFeature = store.get(store::autoplayOnFeature);
    r.creditFloor = onList(kCreditFloors, store.get(store::autoplayCreditFloor));
    r.winAbove = onList(kWinsAbove, store.get(store::autoplayWinAbove));
    return r;
}

void AutoplayRules::save(PlayerStore& store) const {
    store.set(store::autoplaySpins, spins);
    store.set(store::autoplayWinBets, winBets);
    store.set(store::autoplayOnFeature, onFeature);
    store.set(store::autoplayCreditFloor, creditFloor);
    store.set(store::autoplayWinAbove, winAbove);
}

// Starts no spin itself: the first comes from tick(). A round already under way is not autoplay's,
// so with roundOpen_ false its wins cannot end the run. A negative count becomes 0, which plays
// until stopped.
void Autoplay::start(const AutoplayRules& rules) {
    rules_ = rules;
    rules_.spins = std::max(0, rules_.spins);
    running_ = true;
    roundOpen_ = false;
    left_ = rules_.spins;
    started_ = 0;
    lastStop_.reset();
    ticks_.cancel();
    ticks_ = m_.rt().onFrame(m_.scope(), [this](const FrameEvent&) { tick(); });
    showOnButton();
}

// The first reason stands, as a later call finds running_ false and returns. The reels are left
// alone and the counters keep their values.
void Autoplay::stop(AutoplayStop why) {
    if (!running_) return;
    running_ = false;
    lastStop_ = why;
    ticks_.cancel();
    showOnButton();
    if (why == AutoplayStop::CannotPay) m_.rt().toasts().show("Autoplay stopped: not enough credits.", 2000);
}

void Autoplay::tick() {
    if (!running_) return;
    SceneManager& scenes = m_.rt().scenes();
    if (scenes.overlay()) {
        if (playersScreen(scenes.overlayName())) stop(AutoplayStop::Screen);
        return;  // a popup or minigame holds the run until it closes
    }
    if (scenes.busy() || m_.isLocked()) return;
    // Checked only once the machine is free, so the last round plays out first and its win can
    // still end the run as Win. With 10 spins, the tenth press brings left_ to 0 and the next free
    // frame stops.
    if (rules_.spins > 0 && left_ <= 0) return stop(AutoplayStop::Done);
    // A floor of 500 lets 500 credits play on and stops at 499.
    if (rules_.creditFloor > 0 && m_.app().storeTable.credits() < rules_.creditFloor)
        return stop(AutoplayStop::Floor);
    // canPaySpin wants a full bet left after paying: at a bet of 100, 200 credits pass and 150 do
    // not. Pressing anyway would bring the 500 credit top-up.
    if (!m_.canPaySpin()) return stop(AutoplayStop::CannotPay);
    m_.spinButtonPressed();
    // The press can still end without a spin, since it may replace an unplayable bet after the
    // check above. Such a press must not count as a round.
    if (!m_.boolean.areReelsSpinning) return stop(AutoplayStop::CannotPay);
    roundOpen_ = true;
    ++started_;
    if (rules_.spins > 0) --left_;
    showOnButton();
}

// Each win is judged alone, never summed over the round. At a bet of 100 with winBets 10, a win of
// 1000 stops; with winAbove 1000 it takes more than 1000.
void Autoplay::won(double amount) {
    if (!running_ || !roundOpen_) return;
    if (rules_.winAbove > 0 && amount > rules_.winAbove) return stop(AutoplayStop::WinAbove);
    if (rules_.winBets > 0 && amount >= rules_.winBets * m_.app().storeTable.betAmount())
        stop(AutoplayStop::Win);
}

void Autoplay::featureWon() {
    if (running_ && roundOpen_ && rules_.onFeature) stop(AutoplayStop::Feature);
}

// Only closes the round; the run goes on, and tick() decides about the next spin.
void Autoplay::roundOver() {
    roundOpen_ = false;
}

std::string Autoplay::countText(int spinsLeft) {
    return spinsLeft < 0 ? "\u221e" : number_format(spinsLeft, 0) + " LEFT";
}

void Autoplay::showOnButton() {
    // The old face goes before the running check, so the call from stop() clears the button.
    if (Group* old = face_.get()) old->removeSelf();
    face_.reset();
    if (!running_ || !m_.state_.groups.buttonGroup) return;
    auto* button = dynamic_cast<Group*>(
        m_.state_.groups.buttonGroup->findById(std::string(idName(kButtonIds, ButtonId::Spin))));
    // A machine without a SPIN button still plays the run, just without a face.
    if (!button) return;
    // Over the button's lettering: a disc of its green, "STOP" and the spins left under it.
    Group& face = newGroup(*button);
    face.id = "autoplayFace";
    Circle& disc = newCircle(face, 0, 0, 66);
    disc.fill = Paint::radial({0.36f, 0.78f, 0.3f, 1}, {0.05f, 0.38f, 0.12f, 1});
    Text& stop = newText(face, "STOP", 0, -10, screenart::kTitleFont, 44, 0, TextAlign::Center);
    stop.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.9f, 0.6f, 1});
    stop.emboss = true;
    stop.embossShadow = {0, 0.15f, 0, 0.8f};
    stop.id = "autoplayStop";
    // In the machine's narrow face, as its credits are, which also carries the infinity sign.
    Text& left = newText(face, countText(spinsLeft()), 0, 31, "Bebas Neue", spinsLeft() < 0 ? 72 : 30, 0,
                         TextAlign::Center);
    left.setFillColor(1, 0.86f, 0.4f);
    left.id = "autoplayLeft";
    face_ = &face;
}

}  // namespace slots
