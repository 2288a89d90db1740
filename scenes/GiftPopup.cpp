// The gift popup's view, bottom to top: the dim layer (it swallows taps), the closed gift; once
// opened, the opened gift with the prize's picture and text over it, every one of them collecting the
// prize on a tap.
#include "scenes/GiftPopup.h"

#include <cmath>

#include "app/App.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

namespace {
constexpr const char* kDir = "images/gift-boxes/";
}

// Draws twice at most: first the kind, then the amount where the kind has one. Nothing is awarded
// here; open() keeps the result and hide() hands it over.
GiftPopup::Prize GiftPopup::getGiftPrize(Random& random, double betAmount) {
    switch (random.uniformInt(1, 3)) {
        case 1: {
            // A NaN, infinite, zero or negative bet counts as 0, so the floor of 100 below
            // decides. A bet of 20 drawn at 3 gives 60 and is raised to 100; a bet of 50 drawn at
            // 7 gives 350.
            const double bet = std::isfinite(betAmount) && betAmount > 0 ? betAmount : 0;
            const double credits = std::max(100.0, bet * static_cast<double>(random.uniformInt(3, 7)));
            return {Prize::Kind::Credits, credits, 0, number_format(credits, 0) + " CREDITS", "coins.png"};
        }
        case 2:
            return {Prize::Kind::Minigame, 0, 0, "FREE MINIGAME", "minigame.png"};
        default: {
            // Draws of 1 to 4 become steps of five, so a 3 gives 15 spins.
            const int spins = static_cast<int>(random.uniformInt(1, 4)) * 5;
            return {Prize::Kind::FreeSpins, 0, spins, std::to_string(spins) + " FREE SPINS", "freespins.png"};
        }
    }
}

void GiftPopup::create(const SceneParams&) {
    Group& g = view();
    swallowTouches(popups::dimLayer(g, 0.6));
    Image& closed = newImage(g, std::string(kDir) + "giftbg-ALL.png", kCanvasWidth / 2, kCanvasHeight / 2);
    closed.id = "giftClosed";
    closed.onTap([this](const TapEvent&) {
        open();
        return true;
    });
    closed_ = &closed;
}

void GiftPopup::open() {
    Image* closed = closed_.get();
    // The prize kind leaves None further down, so a repeated tap cannot draw a second prize.
    if (!closed || prize_.kind != Prize::Kind::None) return;
    Group& g = view();
    auto collect = [this](const TapEvent&) {
        close();
        return true;
    };
    Image& opened =
        newImage(g, std::string(kDir) + "giftselectedbg.png", kCanvasWidth / 2, kCanvasHeight / 2);
    opened.id = "giftOpened";
    opened.onTap(collect);
    // The bet is read when the gift is opened, not when the popup is created.
    prize_ = getGiftPrize(app_.rt.random(), app_.storeTable.betAmount());
    // Read while the closed gift still exists; it is removed at the end of this method.
    const double closedLeft = closed->x - closed->width() / 2;
    Image& pic = newImage(g, kDir + prize_.image, closedLeft + 20, kCanvasHeight / 2);
    pic.anchorX = 0;
    // Scales the picture to 170 units wide, so one 340 wide gets 0.5. The check avoids dividing by
    // zero when the picture has no width.
    if (pic.width() > 0) pic.xScale = pic.yScale = 170 / pic.width();
    pic.id = "giftPrizeImage";
    pic.onTap(collect);
    Text& text = newText(g, prize_.text, pic.x + pic.width() + 75, pic.y, "system", 40, 550);
    text.anchorX = 0;
    text.id = "giftPrizeText";
    text.onTap(collect);
    closed->removeSelf();
}

void GiftPopup::close() {
    // The picture, the text and the opened gift all lead here, so the flag lets just the first tap
    // hide the overlay.
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, false);
}

void GiftPopup::hide(ScenePhase phase) {
    if (phase != ScenePhase::Did) return;
    Machine* machine = machineBelow(*this);
    if (!machine) return;
    // Minigames and free spins are recorded as owed before runPayout, so they are in place when
    // the payout chain goes on. Credits travel as its argument; the other kinds pass 0.
    if (prize_.kind == Prize::Kind::Minigame) machine->state().owed.add(OwedSteps::Step::Minigame);
    if (prize_.kind == Prize::Kind::FreeSpins) machine->state().owed.addFreeSpins(prize_.freeSpins);
    machine->runPayout(prize_.kind == Prize::Kind::Credits ? prize_.credits : 0);
}

}  // namespace slots
