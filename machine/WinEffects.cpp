// After the stop: the landing effects (badges, the minigame icon's turn, diamond numbers, orbs) are
// drawn into the bonus layer inside the reel window, the grid is scored, and the winning lines
// cycle. The math (what lands where, what scores, where an orb goes) is machine/math's; this file
// only animates it. Every effect tween carries kEffectsTag so the next spin ends them together.
#include <cmath>

#include "machine/CoreScene.h"
#include "machine/math/Orbs.h"
#include "utilities/Colors.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

// Positions count from 1 along each row, top row first. With 5 columns, position 7 gives row 2,
// column 2, so the lookup is reelImages[1][2]. The range is not checked here, and the result is
// null when that cell holds no picture, so callers test it before use.
ReelIcon* CoreScene::gridIcon(int position) {
    const int C = number.reelColumns;
    const int row = (position - 1) / C + 1, column = (position - 1) % C + 1;  // row 1 = top
    ReelIcon& icon = tables.reelImages[column - 1][row];                      // index row + 1
    return icon.image ? &icon : nullptr;
}

// The point is in the reel group's own coordinates and needs no icon to exist. With 5 columns and
// rows 200 high, position 7 is in row 2, so y is 200 + 100 = 300.
Point CoreScene::iconCentre(int position) const {
    const int C = number.reelColumns;
    const int row = (position - 1) / C + 1, column = (position - 1) % C + 1;
    return {reelX(column), (row - 1) * rowHeight_ + rowHeight_ / 2};
}

void CoreScene::reelsStopped() {
    // Zeroing the id keeps a second stop from removing the same frame callback again.
    if (gameLoopId_) rt_.frames().remove(gameLoopId_), gameLoopId_ = 0;
    app_.sounds->stopSound("reelSpinning");
    app_.sounds->stopSound("freespins");
    PlayerStore& s = app_.storeTable;
    const double spins = s.number("stats.spins").value_or(0);
    // A missing spin count reads as 0 and so passes this test, as do 20, 40 and so on. The free
    // spins are read before the line below takes one off, so the stop of the last free spin still
    // counts as a free one and asks for no rank.
    if (std::fmod(spins, 20) == 0 && s.freeSpins() == 0) app_.networkcalls->currentRank(s.credits());
    if (s.freeSpins() > 0) s.set("freeSpins", s.freeSpins() - 1);
    // The drawing waits, but the grid it reads is filled just below, within this same call.
    rt_.after(250, [this](const TimerEvent&) { drawLandingEffects(); });
    landReels(*model, tables.reelCombos, tables.tmpReelIcons);
    // The orbs are waited for only when a spreading wild is really on the landed grid: one fed in
    // under a tall icon is covered and would never send an orb, leaving the spin unscored for ever.
    boolean.isWildOrbMoving = hasSpreadingWild(tables.tmpReelIcons);
    // Emptied even when scoring has to wait, so that drawBoxes finds no lines from the previous
    // grid while orbs are still flying.
    tables.winningPaylines.winningPaylines.clear();
    // With a spreading wild on the grid, the scoring is left to sendOrb, which calls it when the
    // last orb has landed.
    if (!boolean.isWildOrbMoving) checkWinningPaylines();
}

void CoreScene::checkWinningPaylines() {
    slots::checkWinningPaylines(*model, tables.tmpReelIcons, tables.winningPaylines);
    // The flag is only raised here; a grid without five in a row leaves it as it was.
    if (tables.winningPaylines.isFiveInARow) boolean.isFiveInARow = true;
    if (app_.isDebug)
        for (auto& w : tables.winningPaylines.winningPaylines)
            app_.log.print({Json("payline:"), Json(w.payline), Json("reelsInARow:"), Json(w.reelsInARow),
                            Json("payoutAmount:"), Json(w.payout), Json("paylineMultiplier"),
                            Json(w.paylineMultiplier)});
    // The total is stored before the payout timer is started, so it is in place when runPayout
    // begins.
    number.totalSpinWinnings = getPaylineWinnings();
    rt_.after(250, [this](const TimerEvent&) { runPayout(0); });
}

double CoreScene::getPaylineWinnings() {
    const auto& lines = tables.winningPaylines.winningPaylines;
    if (lines.empty()) return 0;
    if (app_.isDebug) app_.log.print({Json("~~~TOTAL PAYLINES WON:"), Json(lines.size())});
    return slots::getPaylineWinnings(lines, app_.storeTable.betAmount(), number.bonusIcons);
}

// Runs once after the stop and again each time an orb lands. Each run throws the old layer away
// and rebuilds it from tmpReelIcons, so cells that orbs have changed get their new badges.
void CoreScene::drawLandingEffects() {
    if (!reelGroup_) return;
    // Removing the layer also ends the badge cycles drawn in it: their timers find the Ref empty
    // and do not start another turn.
    if (groups.bonusesGroup) groups.bonusesGroup->removeSelf();
    Group& layer = newGroup(*reelGroup_);
    groups.bonusesGroup = &layer;
    LandingDrawing drawing;
    slots::drawLandingEffects(tables.tmpReelIcons, drawing);
    const double h = rowHeight_;
    for (const LandingEffect& e : drawing.effects()) {
        const Point at = iconCentre(e.position);
        ReelIcon* icon = gridIcon(e.position);
        switch (e.role) {
            case LandingRole::Orb:
                sendOrb(e.position);
                break;
            case LandingRole::WildBadge: {
                Image& badge = newImage(layer, "images/wild.png", at.x, at.y);
                // Scales the badge to 31.5% of the row height. For rows of 200 and a picture 126
                // high, k is 70 / 126 * 0.9 = 0.5, which shows it 63 high. A picture without
                // height gets 0.9 instead of a division by zero.
                const double k = badge.height() > 0 ? 0.35 * h / badge.height() * 0.9 : 0.9;
                badge.xScale = badge.yScale = k;
                Ref<Image> ref = &badge;
                // The slot is shared by all turns of this badge, so restartBurst can start the
                // same emitter again instead of making one per turn.
                auto emitter = std::make_shared<Ref<ParticleEmitter>>();
                // The cycle holds itself only weakly; the pending timer keeps it alive between turns.
                auto cycle = std::make_shared<std::function<void()>>();
                *cycle = [this, ref, k, weak = std::weak_ptr(cycle), emitter] {
                    rt_.after(250, [this, ref, k, cycle = weak.lock(), emitter](const TimerEvent&) {
                        if (!ref) return;
                        rt_.tween(*ref, {.xScale = 0.01 * k},
                                  {.time = 1000, .easing = Easing::ContinuousLoop, .tag = kEffectsTag});
                        if (ref->x > 0 && ref->y > 0)
                            restartBurst(emitter, *ref->parent(), "images/particles/wild-particle.json",
                                         ref->x, ref->y);
                        // The burst is put in the same group as the badge, so the badge is raised
                        // again to stay above it.
                        ref->toFront();
                        // The 1000 ms turn is followed by a 2000 ms rest; with the 250 ms lead-in,
                        // a new turn starts every 3250 ms.
                        rt_.after(1000 + 2000, [ref, cycle](const TimerEvent&) {
                            if (ref) (*cycle)();
                        });
                    });
                };
                (*cycle)();
                break;
            }
            case LandingRole::BonusBadge: {
                number.bonusIcons += 1;
                Image& badge = newImage(layer, "images/bonus.png", at.x, at.y);
                const double k = badge.height() > 0 ? 0.3 * h / badge.height() : 1;
                badge.xScale = k * 0.8 * 0.9, badge.yScale = k * 0.9;
                Ref<Image> ref = &badge;
                auto emitter = std::make_shared<Ref<ParticleEmitter>>();
                // The callback must cancel the very timer that runs it, yet is built before that
                // timer exists. It therefore captures this shared slot, which the assignment below
                // fills.
                auto repeat = std::make_shared<Timer>();
                *repeat = rt_.every(4000, 0, [this, ref, emitter, repeat](const TimerEvent&) {
                    if (!ref) return repeat->cancel();  // the drawing that made it is gone
                    restartBurst(emitter, *ref->parent(), "images/particles/bonus-particle.json", ref->x,
                                 ref->y);
                    ref->toFront();
                });
                break;
            }
            case LandingRole::MinigameTurn: {
                tables.isSpecialIconMinigame = true;
                burst(layer, "images/particles/wild-particle.json", at.x, at.y);
                // The burst and the flag do not depend on the picture; only the turn does.
                if (!icon) break;
                Image& img = *icon->image;
                // Turn about the icon's centre, then settle back on its row.
                img.anchorY = 0.5;
                // Moving the anchor from the top edge to the middle would lift the picture by half
                // its height, so y is lowered by the same amount. An icon 200 high at y 200 goes
                // to 300 and comes back to 200 when the turn completes.
                img.y += img.height() / 2;
                Ref<Image> ref = &img;
                rt_.tween(img, {.rotation = 360.0}, {.time = 750, .tag = kEffectsTag, .onComplete = [ref] {
                                                         if (!ref) return;
                                                         // 360 degrees looks the same as 0, but a later tween
                                                         // to 360 would have nothing left to turn.
                                                         ref->rotation = 0;
                                                         ref->anchorY = 0;
                                                         ref->y -= ref->height() / 2;
                                                     }});
                break;
            }
            case LandingRole::Diamonds: {
                const PlayerStore& s = app_.storeTable;
                // The bet grows by a quarter for every three full levels and is rounded up to a
                // multiple of 5. A bet of 25 at level 4 gives 31.25, so 35; a chest makes it 70,
                // and double diamonds on top of that 140.
                double amount = 5 * std::ceil(s.betAmount() * (1 + 0.25 * std::floor(s.level() / 3)) / 5);
                if (e.diamondChest) amount *= 2;
                if (isDoubleDiamonds()) amount *= 2;
                double size = 100;
                Text& t = newText(layer, number_format(amount, 0), at.x, at.y, app_.fonts[0], size);
                // The loop below shrinks the number two points at a time until it fits the reel's
                // width. Its lower bound on size guarantees that it ends even if the text never
                // fits.
                const double reelWidth = jsonNumber(jsonRecord(reelData, "data"), "reelWidth", 132);
                while (t.width() > reelWidth && size > 2) t.setSize(size -= 2);
                t.fill = Paint::solid({1, 0.92f, 0.15f, 1});
                t.emboss = true;
                t.embossHighlight = {0.3f, 0.1f, 0, 1};
                t.embossShadow = {0.3f, 0.1f, 0, 0.8f};
                // The middle of the cell's top edge, converted from the reel group's coordinates
                // to content coordinates for the payout.
                const Point top = reelGroup_->contentTransform().apply({at.x, at.y - h / 2});
                runDiamondPayout(top.x, top.y, amount);
                break;
            }
            case LandingRole::ScatterBadge: {
                Image& badge = newImage(layer, "images/scatter.png", at.x, at.y);
                const double k = badge.height() > 0 ? 0.35 * h / badge.height() * 0.9 : 0.9;
                badge.xScale = badge.yScale = k;
                Ref<Image> ref = &badge;
                // Without a picture this Ref is empty, and the badge then pulses alone.
                Ref<Image> iconRef = icon ? icon->image : Ref<Image>();
                const double rowTop = at.y - h / 2;
                auto emitter = std::make_shared<Ref<ParticleEmitter>>();
                auto cycle = std::make_shared<std::function<void()>>();
                *cycle = [this, ref, iconRef, k, rowTop, weak = std::weak_ptr(cycle), emitter] {
                    rt_.after(250, [this, ref, iconRef, k, rowTop, cycle = weak.lock(),
                                    emitter](const TimerEvent&) {
                        if (!ref) return;
                        rt_.tween(*ref, {.xScale = 0.0, .yScale = 1.1 * k},
                                  {.time = 1500, .easing = Easing::ContinuousLoop, .tag = kEffectsTag});
                        if (iconRef) {
                            // From its row every time: a redraw may start a cycle while one still runs.
                            rt_.tweens().cancelTarget(*iconRef);
                            iconRef->y = rowTop, iconRef->xScale = iconRef->yScale = 1;
                            rt_.tween(*iconRef, {.y = rowTop - 10, .xScale = 1.3, .yScale = 1.3},
                                      {.time = 1500, .easing = Easing::ContinuousLoop, .tag = kEffectsTag});
                        }
                        if (ref->x > 0 && ref->y > 0)
                            restartBurst(emitter, *ref->parent(), "images/particles/scatter-icon.json",
                                         ref->x, ref->y);
                        ref->toFront();
                        rt_.after(1500 + 2000, [ref, cycle](const TimerEvent&) {
                            if (ref) (*cycle)();
                        });
                    });
                };
                (*cycle)();
                break;
            }
            case LandingRole::None:
                break;
        }
    }
}

// Timers set the pace: the orb swells for 500 ms, its target is chosen, it leaves at 650 ms and
// lands at 1150 ms. The landing redraws the effects and, if no other orb is left, has the grid
// scored.
void CoreScene::sendOrb(int position) {
    ReelIcon* spreader = gridIcon(position);
    if (!reelGroup_ || !spreader) return;
    // Orbs fly in a layer of their own: a redraw of the landing effects (when another orb lands)
    // replaces the badges but must not take the orbs still in flight with it.
    if (!orbLayer_) orbLayer_ = &newGroup(*reelGroup_);
    // Each drawing makes a new bonus layer on top of the reel group, so the orb layer has to be
    // raised above it again.
    orbLayer_->toFront();
    const Point at = iconCentre(position);
    Image& orb = newImage(*orbLayer_, "images/particles/orb.png", at.x, at.y);
    orb.xScale = orb.yScale = 0.1;
    // Counted at once rather than in a timer, so all the orbs of one drawing are in the count
    // before the first of them can land.
    number.orbIcons += 1;
    // The spreading wild shakes about its resting place while its orb swells.
    Ref<Image> wild = spreader->image;
    const double x0 = at.x, y0 = at.y - rowHeight_ / 2;
    // Seven shakes start 100 ms apart, and each takes three moves of 40 ms. The targets are
    // absolute and the last is the resting place, so the shakes cannot add up to a drift.
    for (int n = 1; n <= 7; ++n) {
        rt_.after(100.0 * n, [this, wild, x0, y0](const TimerEvent&) {
            if (!wild) return;
            rt_.tween(*wild, {.x = x0 + 5, .y = y0 + 5}, {.time = 40, .tag = kEffectsTag});
            rt_.tween(*wild, {.x = x0 - 5, .y = y0 - 5}, {.time = 40, .delay = 40, .tag = kEffectsTag});
            rt_.tween(*wild, {.x = x0, .y = y0}, {.time = 40, .delay = 80, .tag = kEffectsTag});
        });
    }
    // Timers carry the orb's steps; the tweens only show them, so nothing that removes a picture
    // can stop the spin from being scored.
    Ref<Image> orbRef = &orb;
    rt_.tween(orb, {.xScale = 1.2, .yScale = 1.2}, {.time = 500, .tag = kEffectsTag});
    rt_.after(500, [this, orbRef, position](const TimerEvent&) {
        // The grid is read at this moment, so changes made by orbs that chose earlier are taken
        // into account.
        const int target = chooseOrbTarget(tables.tmpReelIcons, position, rt_.random());
        // The cell changes before the orb takes off, but its new look appears only with the redraw
        // on landing.
        turnIntoPlainWild(tables.tmpReelIcons, target);
        const Point to = iconCentre(target);
        rt_.after(150, [this, orbRef, position, to](const TimerEvent&) {
            if (orbRef) rt_.tween(*orbRef, {.x = to.x, .y = to.y}, {.time = 500, .tag = kEffectsTag});
            rt_.after(500, [this, orbRef, position](const TimerEvent&) {
                if (orbRef) orbRef->removeSelf();
                // Settled before the redraw, which reads from the grid whether this wild still
                // spreads.
                if (orbEndsSpreading(rt_.random())) turnIntoPlainWild(tables.tmpReelIcons, position);
                app_.sounds->playSound("wildspread", 1);
                // This must come before the count is lowered. If the wild still spreads, the
                // redraw can send its next orb, taking the count from 1 to 2 and then back to 1,
                // so scoring waits. Lowered first, the count would touch 0 and the grid would be
                // scored too early.
                drawLandingEffects();
                number.orbIcons -= 1;
                if (number.orbIcons == 0) {
                    boolean.isWildOrbMoving = false;
                    checkWinningPaylines();
                }
            });
        });
    });
}

void CoreScene::drawBoxes() {
    // Cancelled before the checks, so an earlier cycle ends even when there is nothing to show,
    // and two never run together.
    boxesTimer_.cancel();
    // Only over the grid the lines were scored on (a spin paid for since has emptied it).
    if (tables.winningPaylines.winningPaylines.empty() ||
        tables.tmpReelIcons.positions() != number.reelRows * number.reelColumns)
        return;
    showWinningLine(0);
    auto k = std::make_shared<size_t>(0);
    boxesTimer_ = rt_.every(1500, 0, [this, k](const TimerEvent&) {
        *k = (*k + 1) % tables.winningPaylines.winningPaylines.size();
        showWinningLine(*k);
    });
}

void CoreScene::showWinningLine(size_t k) {
    const auto& lines = tables.winningPaylines.winningPaylines;
    Group* bonus = groups.bonusesGroup.get();
    // Without a layer to draw in, or with an index past the list, the cycle stops itself.
    if (k >= lines.size() || !bonus) return boxesTimer_.cancel();
    const WinningLine& line = lines[k];
    const Json& colors = jsonList(tables.winningCombos, "paylineColors");
    std::optional<ColorFractions> rgb;
    if (colors.is_array() && k < colors.size() && colors[k].is_string())
        rgb = newColor(colors[k].get<std::string>());
    if (!rgb) {
        // A line with no colour ends the cycling; the last line shown stays on screen.
        boxesTimer_.cancel();
        return;
    }
    const Color colour{static_cast<float>((*rgb)[0]), static_cast<float>((*rgb)[1]),
                       static_cast<float>((*rgb)[2]), 1};
    // Only one line is shown at a time. The old one is removed after the colour check, which is
    // what lets it stay when the cycle ends there.
    if (auto* old = bonus->findById("winningLine")) old->removeSelf();
    Group& boxes = newGroup(*bonus);
    boxes.id = "winningLine";
    const int C = number.reelColumns, m = line.reelsInARow;
    const double h = rowHeight_;
    const double reelWidth = jsonNumber(jsonRecord(reelData, "data"), "reelWidth", 132);
    const double stroke = jsonNumber(jsonRecord(machineData, "other"), "paylineStrokeWidth", 5);
    const Json& reels = jsonRecord(machineData, "reels");
    // The top of the row the line crosses in column c. With 5 columns, position 7 gives ceil(1.4)
    // - 1 = 1 row down. The cast matters: whole-number division would drop the fraction before
    // ceil could round it up.
    auto top = [&](int c) { return (std::ceil(static_cast<double>(line.positions[c - 1]) / C) - 1) * h; };
    auto segment = [&](double x1, double y1, double x2, double y2) {
        Line& l = newLine(boxes, x1, y1, x2, y2);
        l.strokeWidth = stroke;
        l.strokeColor = colour;
    };
    // One slot more than there are positions, because positions count from 1.
    std::vector<bool> onLine(static_cast<size_t>(tables.tmpReelIcons.positions()) + 1, false);
    // The first m columns get a box, and the rest are joined by strokes. Every column is read, so
    // line.positions needs an entry for each, not just for the winning run.
    for (int c = 1; c <= C; ++c) {
        const double centreY = top(c) + h / 2;
        if (c <= m) {
            // The box is placed by its centre and leaves 3 free above and below. In a row 200 high
            // starting at 200, it is 194 high and centred on 300.
            RoundedRect& box = newRoundedRect(boxes, reelX(c), top(c) + 3 + (h - 6) / 2, reelWidth, h - 6, 4);
            box.fill = Paint::none();
            box.strokeWidth = 7;
            box.strokeColor = colour;
            const int p = line.positions[c - 1];
            onLine[p] = true;
            if (ReelIcon* icon = gridIcon(p)) {
                // Undoes the dimming an earlier line may have left on this icon.
                icon->image->alpha = 1;
                if (jsonFlag(reels, "throbWinningPayline") &&
                    !tables.tmpReelIcons.cell(p).has(kSpecialRecord)) {
                    Ref<Image> ref = icon->image;
                    const double y0 = top(c);  // its row, even if an earlier pulse is still running
                    rt_.tween(*ref, {.y = y0 - 10, .xScale = 1.2, .yScale = 1.2},
                              {.time = 500,
                               .easing = Easing::OutSine,
                               .tag = kEffectsTag,
                               .onComplete = [this, ref, y0] {
                                   if (ref)
                                       rt_.tween(*ref, {.y = y0, .xScale = 1.0, .yScale = 1.0},
                                                 {.time = 500, .easing = Easing::InSine, .tag = kEffectsTag});
                               }});
                }
            }
        } else if (c == m + 1) {
            // The stroke leaves the last box at its top edge if the next row is higher, at its
            // bottom edge if lower, and at mid-height if the row is the same. Column c - 1 is
            // read, so the run must be at least 1 long.
            const double prevY = top(c - 1) + h / 2;
            const double shift = top(c) < top(c - 1) ? -h / 2 : top(c) > top(c - 1) ? h / 2 : 0;
            segment(reelX(c) - 8 - reelWidth / 2, prevY + shift, reelX(c), centreY);
        }
        // Past the run, strokes go from centre to centre, and the last column's goes on to the
        // canvas edge. With 5 columns and a run of 3, column 4 is joined to the box and to column
        // 5, and column 5 gets the closing stroke. A run of all 5 draws boxes only.
        if (c > m && c < C) segment(reelX(c), centreY, reelX(c + 1), top(c + 1) + h / 2);
        if (c > m && c == C) segment(kCanvasWidth, centreY, reelX(C), centreY);
    }
    if (jsonFlag(reels, "dimNonWinningReelIcons"))
        for (int p = 1; p <= tables.tmpReelIcons.positions(); ++p) {
            ReelIcon* icon = gridIcon(p);
            if (!icon || onLine[p] || tables.tmpReelIcons.cell(p).has(kSpecialRecord)) continue;
            // An icon hidden at alpha 0 stays hidden instead of being brought up to 0.2.
            if (icon->image->alpha > 0) icon->image->alpha = 0.2;
        }
}

}  // namespace slots
