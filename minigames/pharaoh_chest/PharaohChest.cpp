// The chest game's view, bottom to top: the background, the nine chests (each replaced by an open
// chest and its prize when opened), the total. A chest takes one tap: it stops being tappable at
// once, so a second tap while it shakes does nothing, and a tap past the third leaves it closed.
#include "minigames/pharaoh_chest/PharaohChest.h"

#include "app/App.h"
#include "engine/display/Canvas.h"
#include "utilities/Format.h"
#include "utilities/PopupKit.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

namespace {
constexpr double kChestScale = 1.5;
constexpr double kChestSize = 120;  // the pictures' own size, kept when one cannot be read
constexpr std::array<double, 3> kColumnX{150, 350, 550};
constexpr std::array<double, 3> kRowY{550, 750, 950};
struct Offset {
    double x, y;
};
constexpr std::array<Offset, 4> kShake{{{15, -5}, {-15, -5}, {15, 5}, {-15, -5}}};
constexpr double kShakeMoveMs = 75, kOpenMs = 375, kCloseMs = 1500;

Image& chestImage(Group& g, const std::string& path, double x, double y) {
    Image& c = newImage(g, path, x, y);
    if (c.width() <= 0) c.setWidth(kChestSize), c.setHeight(kChestSize);
    c.xScale = c.yScale = kChestScale;
    return c;
}
}  // namespace

double PharaohChest::chestPrize(double level, Random& random) {
    return level * static_cast<double>(random.uniformInt(3, 10)) * 25;
}

void PharaohChest::build() {
    addMusic("bg", 1);
    addSound("shake", -1);
    playSound("bg", 0);
    Group& g = view();
    // The background, over the whole canvas.
    Image& bg = newImage(g, imagePath("bg.jpg"), kCanvasWidth / 2, kCanvasHeight / 2);
    bg.isHitTestable = true;
    if (bg.width() <= 0) bg.setWidth(kCanvasWidth), bg.setHeight(kCanvasHeight);
    swallowTouches(bg);
    // The chests, three to a row.
    for (int i = 0; i < kChests; ++i) {
        Image& c = chestImage(g, imagePath("chest.png"), kColumnX[static_cast<size_t>(i % 3)],
                              kRowY[static_cast<size_t>(i / 3)]);
        c.isHitTestable = true;
        c.id = "chest" + std::to_string(i + 1);
        c.onTap([this, i](const TapEvent&) {
            tapChest(i + 1);
            return true;
        });
        chests_[static_cast<size_t>(i)] = &c;
    }
    // The running total.
    Text& total = newText(g, "0", kCanvasWidth / 2, 235, "system", 70);
    total.setFillColor(0, 0, 0);
    total.id = "chestTotal";
    totalText_ = &total;
}

void PharaohChest::tapChest(int chest) {
    if (chest < 1 || chest > kChests) return;
    const size_t k = static_cast<size_t>(chest - 1);
    Image* c = chests_[k].get();
    // A closed chest only; one tapped past the last pick stays shut.
    if (states_[k] != State::Closed || !c) return;
    ++opened_;
    if (opened_ > kPicks) {
        states_[k] = State::Untouched;
        return;
    }
    states_[k] = State::Shaking;
    // Four moves out and back, one after another, from where the chest stands.
    playSound("shake");
    Sequence shake = app_.rt.sequence(scope(), *c);
    for (const Offset& o : kShake)
        shake.to({.x = c->x + o.x, .y = c->y + o.y}, kShakeMoveMs, Easing::ContinuousLoop);
    // Then it opens.
    app_.rt.after(scope(), kOpenMs, [this, chest](const TimerEvent&) { open(chest); });
}

void PharaohChest::open(int chest) {
    const size_t k = static_cast<size_t>(chest - 1);
    const double x = kColumnX[k % 3], y = kRowY[k / 3];
    if (Image* c = chests_[k].get()) c->removeSelf();
    states_[k] = State::Open;
    Group& g = view();
    Image& opened = chestImage(g, imagePath("chest-open.png"), x, y);
    opened.id = "chestOpen" + std::to_string(chest);
    chests_[k] = &opened;
    const double prize = chestPrize(level(), app_.rt.random());
    Text& text = newText(g, number_format(prize, 0), x - 10, y - 50, "ChunkFive Ex", 35);
    text.setFillColor(0, 0, 0);
    text.id = "chestPrize" + std::to_string(chest);
    total_ += prize;
    setPrize(total_);
    if (Text* t = totalText_.get()) {
        t->setText(number_format(total_, 0));
        t->toFront();
    }
    // The last pick closes the game after a pause.
    if (++shown_ == kPicks)
        app_.rt.after(scope(), kCloseMs, [this](const TimerEvent&) {
            stopSound("bg");
            close(false);
        });
}

void PharaohChest::hidden() {
    stopSound("bg");
}

}  // namespace slots
