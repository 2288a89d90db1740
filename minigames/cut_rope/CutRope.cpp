// The cut-rope game's view, bottom to top: the background (which takes the swipes), the instruction,
// the rope's links (one group, removed whole), the ball, the three barrels with their values, the
// swipes' strokes, and at the end the win screen. The world is stepped by the contract's 60 Hz
// steps; each step applies the game's rules to what the world reports and moves the pictures after
// their bodies. Game draws (the ball, the barrels) come from the game's generator in that order.
#include "minigames/cut_rope/CutRope.h"

#include <cmath>

#include "app/App.h"
#include "engine/runtime/Runtime.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using cut_rope::RopeWorld;
using physics::Vec;

namespace {
constexpr const char* kFont = "Bebas Neue";
constexpr double kCanvasW = kCanvasWidth, kCanvasH = kCanvasHeight;

// A white text over a copy in `shadow` offset down and right by `offset`.
Text& shadowedText(Group& g, const std::string& s, double x, double y, double size, Color shadow,
                   double offset, const std::string& id) {
    // The shadow is made before the text so that it lies beneath it; the caller gets only the
    // upper text back.
    Text& under = newText(g, s, x + offset, y + offset, kFont, size);
    under.setFillColor(shadow.r, shadow.g, shadow.b, shadow.a);
    under.id = id + "Shadow";
    Text& text = newText(g, s, x, y, kFont, size);
    text.id = id;
    return text;
}
}  // namespace

void CutRope::build() {
    addSound("aww", 1);
    addSound("ballhitcan", 2);
    addSound("woosh", 3);
    addSound("cheering", 4);

    // No banner; the ball's kind and the barrels' values are game draws.
    hideBanner();
    Random& random = app_.rt.random();
    const cut_rope::BallKind& kind = cut_rope::kBallKinds[static_cast<size_t>(
        random.uniformInt(0, static_cast<int64_t>(cut_rope::kBallKinds.size()) - 1))];
    // Each barrel draws for itself, so two may carry the same value. At level 7 the base is ceil(7
    // / 5) x 3 = 6, and a draw of 4 gives 4 x 250 x 6 = 6000.
    for (double& v : values_) v = cut_rope::barrelValue(level(), random.uniformInt(1, 5));
    world_ = std::make_unique<RopeWorld>(kind, values_);

    Group& g = view();
    // The background and the instruction.
    Image& bg = newImage(g, imagePath("bg.jpg"));
    bg.anchorX = bg.anchorY = 0;
    bg.id = "cutRopeBackground";
    Text& instruction = newText(g, "SWIPE FINGER TO CUT THE ROPE", kCanvasW / 2 - 30, 50, kFont, 50);
    instruction.setFillColor(0, 0, 0);
    instruction.id = "cutRopeInstruction";
    instruction_ = &instruction;

    // The rope, one picture a link.
    Group& rope = newGroup(g);
    rope.id = "cutRopeRope";
    rope_ = &rope;
    // The links get no position here; sync() at the end of the build puts them on their bodies. k
    // counts from 1, as in RopeWorld::link, hence the k - 1 for the array.
    for (int k = 1; k <= cut_rope::kLinks; ++k) {
        Image& link = newImage(rope, imagePath("rope.png"));
        links_[static_cast<size_t>(k - 1)] = &link;
    }

    // 4.
    Image& ball = newImage(g, imagePath(std::string(kind.name) + ".png"));
    ball.id = "cutRopeBall";
    ball_ = &ball;

    // The first push sets the ball swinging.
    push();

    // The barrels, each with its value.
    for (size_t i = 0; i < cut_rope::kBarrelX.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        Image& barrel = newImage(g, imagePath("barrel.png"), cut_rope::kBarrelX[i], cut_rope::kBarrelY);
        barrel.id = "cutRopeBarrel" + n;
        shadowedText(g, number_format(values_[i], 0), cut_rope::kBarrelX[i], cut_rope::kBarrelY, 50,
                     {0.25f, 0.25f, 0.25f, 1}, 1, "cutRopeBarrelValue" + n);
    }
    Group& strokes = newGroup(g);
    strokes_ = &strokes;
    sync();

    // A swipe on the background cuts; the world steps every frame.
    bg.onTouch([this](const TouchEvent& e) { return drawSwipeLine(e); });
    everyStep([this] { return step(); });
}

void CutRope::push() {
    world_->push();
    ++pushes_;
}

// A swipe becomes a chain of short strokes, one for each move, from the last point to the new one.
// A move with no start point is ignored, which also covers a finger still down when the rope is
// cut.
bool CutRope::drawSwipeLine(const TouchEvent& e) {
    if (!swipes_) return true;
    const Vec at{e.x, e.y};
    if (e.phase == TouchPhase::Began) {
        swipeFrom_ = at;
    } else if (e.phase == TouchPhase::Moved && swipeFrom_) {
        const Vec from = *swipeFrom_;
        const physics::BodyId body = world_->addCut(from, at);
        Group* strokes = strokes_.get();
        if (body && strokes) {
            Line& line = newLine(*strokes, from.x, from.y, at.x, at.y);
            line.setStrokeColor(1, 1, 1);
            line.strokeWidth = cut_rope::kCutWidth;
            app_.rt.tween(scope(), line, {.alpha = 0, .strokeWidth = 1}, {.time = kStrokeMs});
            Ref<Line> stroke = &line;
            // The timer lasts as long as the fade, so the solid body goes when its stroke has
            // faded. The line is held through a Ref because its picture may be gone by then;
            // removeCut ignores a body that no longer exists.
            app_.rt.after(scope(), kStrokeMs, [this, stroke, body](const TimerEvent&) {
                if (Line* l = stroke.get()) l->removeSelf();
                world_->removeCut(body);
            });
        }
        swipeFrom_ = at;
        playSound("woosh");
    }
    return true;
}

// The step count is read before the world moves: 300 steps of 1000/60 ms are 5000 ms. A rope cut
// at step 250 has already cleared pushing_, so no second push follows.
bool CutRope::step() {
    if (stopped_) return false;
    // The second push comes on the step that starts at 5000 ms, and only while the rope is whole.
    if (world_->steps() == kSecondPushStep && pushing_) push();
    // The list belongs to the world and is cleared by its next step, so nothing called from this
    // loop may step the world.
    for (RopeWorld::Event e : world_->step()) {
        switch (e) {
            case RopeWorld::Event::Cut:
                ropeCut();
                break;
            case RopeWorld::Event::HitCan:
                playSound("ballhitcan");
                break;
            case RopeWorld::Event::Won:
                if (Image* b = ball_.get()) b->removeSelf();
                setPrize(world_->wonValue());
                // Set before gameOver(), which picks its sound by it.
                won_ = true;
                gameOver();
                break;
            case RopeWorld::Event::Floor:
            case RopeWorld::Event::AtRest:
                setPrize(cut_rope::kFloorPrize);
                gameOver();
                break;
            // Leaving the screen does not end the rules at once. If the ball reaches the floor
            // within the 500 ms delay, that case replaces the prize (at level 7, 700 becomes 250)
            // and ends the game, and the timer's gameOver() then does nothing.
            case RopeWorld::Event::LeftScreen:
                if (left_ || over_) break;
                left_ = true;
                setPrize(cut_rope::offScreenPrize(level()));
                app_.rt.after(scope(), kLeftScreenDelayMs, [this](const TimerEvent&) { gameOver(); });
                break;
        }
    }
    sync();
    return true;
}

// The world has already removed the link bodies when this runs. Clearing swipes_ stops new
// strokes, while those already drawn fade out on their own timers.
void CutRope::ropeCut() {
    if (Text* t = instruction_.get()) t->removeSelf();
    if (Group* r = rope_.get()) r->removeSelf();
    swipes_ = false;
    swipeFrom_.reset();
    pushing_ = false;
}

void CutRope::sync() {
    for (int k = 1; k <= cut_rope::kLinks; ++k) {
        Image* link = links_[static_cast<size_t>(k - 1)].get();
        Vec centre;
        double angle = 0;
        // Either side may be missing: the picture once the rope group is removed, the body once
        // the rope is cut.
        if (!link || !world_->link(k, centre, angle)) continue;
        link->x = centre.x, link->y = centre.y, link->rotation = angle;
    }
    // A win removes the ball's body, so its position may be read only while the body exists.
    if (Image* b = ball_.get(); b && world_->ballPresent()) {
        const Vec c = world_->ballCentre();
        b->x = c.x, b->y = c.y, b->rotation = world_->ballAngle();
    }
}

// The first call decides the ending; later ones return at once, so the sound and both timers start
// only once. finish() ends the rules but not the motion: step() keeps moving the world and the
// pictures until the game is hidden. The win screen comes at 750 ms and the hide starts at 3000
// ms, which leaves it up for 2250 ms.
void CutRope::gameOver() {
    if (over_) return;
    over_ = true;
    // 1.
    world_->finish();
    // 2.
    playSound(won_ ? "cheering" : "aww");
    // The win screen, then the close.
    app_.rt.after(scope(), kWinScreenDelayMs, [this](const TimerEvent&) { showWinScreen(); });
    // 4.
    app_.rt.after(scope(), kHideDelayMs, [this](const TimerEvent&) { close(true); });
}

// Shown after every ending, not just a win, with whatever prize was set last. It is added to the
// view last and so covers the game.
void CutRope::showWinScreen() {
    Group& g = view();
    Image& screen = newImage(g, imagePath("payoutscreen.png"), kCanvasW / 2, kCanvasH / 2);
    screen.id = "cutRopePayout";
    shadowedText(g, "$" + number_format(prize(), 0), kCanvasW / 2, kCanvasH / 2 - 20, 200, {0, 0, 0, 1}, 2,
                 "cutRopePrize");
}

// Makes the next step() return false, which ends the everyStep listener. world_ is null until
// build() has made it, hence the check.
void CutRope::hidden() {
    stopped_ = true;
    if (world_) world_->stop();
}

}  // namespace slots
