// The select-card view, bottom to top: the background, the panel and the running win, the status
// line, then the six cards (each a back, replaced by its face when turned and by a fresh back at
// every deal) and the particles of turned cards. The deck and every prize are game draws; where
// the cards lie and how they swing on the way are looks.
#include "minigames/select_card/SelectCard.h"

#include "app/App.h"
#include "engine/display/Canvas.h"
#include "utilities/Format.h"
#include "utilities/PopupKit.h"
#include "utilities/Shuffle.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;
using selectcard::Card;

namespace {
// The pictures' own size: a card whose picture cannot be read keeps this box, so it still takes
// taps and the game can still be played to its end.
constexpr double kCardWidth = 190, kCardHeight = 270;
constexpr double kPileY = 1100;
constexpr double kDealMs = 750, kSwingMs = 500, kSpreadMs = 1750;
}  // namespace

void SelectCard::build() {
    hideBanner();
    for (const char* id : {"swipe", "flip", "winner", "shuffle", "multiplier"}) addSound(id, -1);
    addSound("bomb", 1);
    base_ = selectcard::base(level());
    deck_ = selectcard::startingDeck();
    shuffle(deck_, app_.rt.random());

    Group& g = view();
    Image& bg = newImage(g, imagePath("bg.jpg"), kCanvasWidth / 2, kCanvasHeight / 2);
    // The background swallows taps between the cards: nothing reaches the machine.
    bg.isHitTestable = true;
    if (bg.width() <= 0) bg.setWidth(kCanvasWidth), bg.setHeight(kCanvasHeight);
    swallowTouches(bg);
    Image& panel = newImage(g, imagePath("winbg.png"), kCanvasWidth / 2, 390);
    panel.id = "selectCardWinBg";
    winPanel_ = &panel;
    // 18 units below the panel's middle line, so that the digits' tops clear the "WIN" tag that
    // the panel's artwork carries at its top edge.
    Text& win = newText(g, "0", kCanvasWidth / 2, 398, "Bebas Neue", 150);
    win.id = "selectCardWin";
    winText_ = &win;
    Text& status = newText(g, "SELECT A CARD", kCanvasWidth / 2, 1220, "ChunkFive Ex", 40);
    status.id = "selectCardStatus";
    status.isVisible = false;
    status_ = &status;

    Random& looks = app_.rt.cosmeticRandom();
    for (int i = 1; i <= selectcard::kCards; ++i)
        newBack(i, static_cast<double>(looks.uniformInt(100, 620)), kCanvasHeight / 2,
                static_cast<double>(looks.uniformInt(-15, 15)));
    shuffleCards();
}

// Puts a fresh back in the slot and removes whatever lay there, back or face, so a slot holds one
// picture at a time. The tap handler keeps the position and not the image, so it goes through the
// same checks as a direct call to flipCard.
Image& SelectCard::newBack(int position, double x, double y, double rotation) {
    Slot& slot = slots_[static_cast<size_t>(position - 1)];
    if (Image* old = slot.shown.get()) old->removeSelf();
    Image& back = newImage(view(), imagePath("card.png"), x, y);
    if (back.width() <= 0) back.setWidth(kCardWidth), back.setHeight(kCardHeight);
    back.isHitTestable = true;
    back.rotation = rotation;
    back.id = "card" + std::to_string(position);
    back.onTap([this, position](const TapEvent&) {
        flipCard(position);
        return true;
    });
    slot.shown = &back;
    // The card refuses taps until land has given it its kind.
    slot.tappable = false;
    return back;
}

// Runs once from build and again after each shuffle card. The deck is settled before any card
// moves, so the animation has no say in which card lies where.
void SelectCard::shuffleCards() {
    // A new deal: no status line, the prizes shuffled again.
    dealing_ = true;
    if (Text* s = status_.get()) s->isVisible = false;
    // Counted before the deck changes: the first call passes 1, which only shuffles, and the first
    // shuffle card passes 2, which adds a bomb.
    ++dealCount_;
    selectcard::shufflePrizes(deck_, dealCount_, app_.rt.random());
    // Every card face down where it lay, each at a slant of its own.
    Random& looks = app_.rt.cosmeticRandom();
    for (int i = 1; i <= selectcard::kCards; ++i) {
        const Image* old = slots_[static_cast<size_t>(i - 1)].shown.get();
        // A card starts from where its predecessor lay, so turned faces seem to flip back and
        // gather in the pile. The canvas centre serves a slot whose picture is gone.
        const double x = old ? old->x : kCanvasWidth / 2, y = old ? old->y : kCanvasHeight / 2;
        Image& back = newBack(i, x, y, static_cast<double>(looks.uniformInt(-15, 15)));
        const double pileX = kCanvasWidth / 2 + static_cast<double>(looks.uniformInt(-30, 30));
        const double pileTurn = static_cast<double>(looks.uniformInt(-10, 10));
        const double swing1 = static_cast<double>(looks.uniformInt(300, 1140));
        const double swing2 = static_cast<double>(looks.uniformInt(300, 1140));
        const double slotX = kSlotX[static_cast<size_t>((i - 1) % 3)];
        const double slotY = i <= 3 ? kUpperRowY : kLowerRowY;
        // The wait comes to 125 * i ms and the last move to 750 - 75 * i ms, so card i lands 2500
        // + 50 * i ms after the start: card 1 at 2550, card 6 at 2800. Keep card 6 last when
        // changing these times, because its landing ends the deal.
        app_.rt.sequence(scope(), back)
            .to({.x = pileX, .y = kPileY, .rotation = pileTurn}, kDealMs)
            .to({.x = swing1}, kSwingMs, Easing::ContinuousLoop)
            .to({.x = swing2}, kSwingMs, Easing::ContinuousLoop)
            .wait(kSpreadMs - kDealMs - 2 * kSwingMs + 125.0 * i)
            .call([this] { playSound("swipe"); })
            .to({.x = slotX, .y = slotY}, kDealMs - 75.0 * i)
            .call([this, i] { land(i); });
    }
}

// The slot takes its kind from the deck here, replacing the one left from the previous deal.
// Landed cards still refuse taps until the sixth is down, since flipCard checks dealing_ as well.
void SelectCard::land(int position) {
    if (Text* s = status_.get()) s->isVisible = true;
    Slot& slot = slots_[static_cast<size_t>(position - 1)];
    slot.kind = deck_[static_cast<size_t>(position - 1)];
    slot.tappable = true;
    if (position == selectcard::kCards) dealing_ = false;
}

void SelectCard::flipCard(int position) {
    if (position < 1 || position > selectcard::kCards) return;
    Slot& slot = slots_[static_cast<size_t>(position - 1)];
    Image* card = slot.shown.get();
    // One card at a time, and only while the player may pick.
    if (dealing_ || gameOver_ || !mayPick_ || !slot.tappable || !card) return;
    // One card at a time: this gate stays shut through the 250 ms narrowing and the 150 ms
    // opening, until resolved lifts it. Without it a second card could be turned while the first
    // is still being paid.
    mayPick_ = false;
    slot.tappable = false;
    playSound("flip");
    // The card narrows to its edge, then turns over.
    app_.rt.sequence(scope(), *card).to({.width = 0.01}, 250).call([this, position] { turnOver(position); });
}

// Runs when the back has narrowed to a sliver: swaps it for the face and settles the card's
// effect. Amounts are drawn now and not at the deal, so the deck fixes only the kinds.
void SelectCard::turnOver(int position) {
    Slot& slot = slots_[static_cast<size_t>(position - 1)];
    Image* card = slot.shown.get();
    if (!card) return;
    // Read before the back is removed, so that the face appears in the same place at the same
    // tilt.
    const double x = card->x, y = card->y, rotation = card->rotation;
    card->removeSelf();
    Random& random = app_.rt.random();
    const char* faceFile = "credits.png";
    switch (slot.kind) {
        case Card::Credits:
            runningWin_ += selectcard::creditsPrize(base_, random);
            break;
        case Card::Multiplier: {
            const double factor = selectcard::multiplierFactor(random);
            faceFile = factor == 2 ? "2x.png" : "4x.png";
            // Multiplies only what has been won so far. At level 7 the base is 6, so a draw of 4
            // pays 6 * 4 * 25 = 600 and a 4x card then makes it 2400; turned first, the same card
            // leaves 0.
            runningWin_ *= factor;
            break;
        }
        case Card::Shuffle:
            faceFile = "shuffle.png";
            break;
        case Card::Bomb:
            gameOver_ = true;
            if (Text* s = status_.get()) s->setText("GAME OVER"), s->isVisible = true;
            faceFile = "bomb.png";
            break;
    }
    // Set after each card, so the prize keeps up with the running win. A bomb adds nothing and
    // takes nothing away.
    setPrize(runningWin_);
    // The win so far; a bomb ends the game once the win has pulsed.
    showWin();
    if (slot.kind == Card::Bomb) {
        // The win and its panel pulse; once the panel's pulse is over the game closes.
        if (Text* t = winText_.get())
            app_.rt.sequence(scope(), *t).to({.xScale = 2.2, .yScale = 2.2}, 1500, Easing::ContinuousLoop);
        // Both branches close the game 3000 ms after the bomb, so a panel that is gone cannot
        // leave the game open.
        if (Image* p = winPanel_.get())
            app_.rt.sequence(scope(), *p)
                .to({.xScale = 2.2, .yScale = 2.2}, 1500, Easing::ContinuousLoop)
                .wait(1500)
                .call([this] { close(); });
        else
            app_.rt.after(scope(), 3000, [this](const TimerEvent&) { close(); });
    }
    // The face opens out where the back was.
    Image& face = newImage(view(), imagePath(faceFile), x, y);
    face.id = "cardFace" + std::to_string(position);
    face.rotation = rotation;
    // The full width has to be read before the face is narrowed, as it is the target of the
    // opening move.
    const double fullWidth = face.width();
    face.setWidth(0.01);
    // The slot now points at the face, so the next deal starts from it and newBack removes it.
    slot.shown = &face;
    app_.rt.sequence(scope(), face).to({.width = fullWidth}, 150).call([this, position, &face] {
        resolved(position, face);
    });
}

void SelectCard::resolved(int position, Image& face) {
    auto burst = [this, &face](const char* description, const char* texture) {
        if (DisplayObject* e = app_.burst(view(), imagePath(description),
                                             imagePath(texture), 1.2, 1))
            e->x = face.x, e->y = face.y;
    };
    switch (slots_[static_cast<size_t>(position - 1)].kind) {
        case Card::Credits:
            burst("stars.json", "stars.png");
            playSound("winner");
            mayPick_ = true;
            break;
        case Card::Multiplier:
            playSound("multiplier");
            mayPick_ = true;
            break;
        case Card::Shuffle:
            dealing_ = true;
            playSound("shuffle");
            app_.rt.after(scope(), 750, [this](const TimerEvent&) {
                shuffleCards();
                mayPick_ = true;
            });
            break;
        case Card::Bomb:
            burst("bomb.json", "bomb-particle.png");
            playSound("bomb");
            break;
    }
}

// Called from turnOver, so the number changes as the face starts to open, before resolved plays
// the sound.
void SelectCard::showWin() {
    if (Text* t = winText_.get()) t->setText(number_format(runningWin_, 0));
}

}  // namespace slots
