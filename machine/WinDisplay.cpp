// Scopes: the effect cycles (badges, pulses, the winning-line cycle) live in effects_, a child of the
// scene's scope renewed by clearEffects when the next spin or respin starts; their tweens also carry
// kEffectsTag, so one cancel ends them together. The orbs' steps belong to the scene, not to the
// effects: they decide the spin's score and must run to their end whatever is redrawn meanwhile.
#include "machine/WinDisplay.h"

#include <algorithm>
#include <cmath>

#include "machine/CoreScene.h"
#include "machine/math/Orbs.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

WinDisplay::WinDisplay(CoreScene& machine)
    : m_(machine), s_(machine.state_), rt_(machine.rt()), effects_(machine.scope()) {}

void WinDisplay::clearEffects() {
    rt_.tweens().cancelTag(kEffectsTag);
    effects_.renew();
    forgetLines();
}

void WinDisplay::forgetLines() {
    boxesTimer_.cancel();
    s_.tables.winningPaylines.winningPaylines.clear();
}

void WinDisplay::reelsStopped() {
    m_.reels().stopMoving();
    App& app = m_.app();
    app.sounds->stopSound("reelSpinning");
    app.sounds->stopSound("freespins");
    PlayerStore& s = app.storeTable;
    if (std::fmod(s.get(store::spins), 20) == 0 && s.freeSpins() == 0)
        app.networkcalls->currentRank(s.credits());
    if (s.freeSpins() > 0) s.set(store::freeSpins, s.freeSpins() - 1);
    rt_.after(m_.scope(), 250, [this](const TimerEvent&) { drawLandingEffects(); });
    landReels(*m_.model, s_.tables.reelCombos, s_.tables.tmpReelIcons);
    // The orbs are waited for only when a spreading wild is really on the landed grid: one fed in
    // under a tall icon is covered and would never send an orb, leaving the spin unscored for ever.
    s_.boolean.isWildOrbMoving = hasSpreadingWild(s_.tables.tmpReelIcons);
    forgetLines();  // the last spin's lines, if they still cycle, end with their grid
    if (!s_.boolean.isWildOrbMoving) checkWinningPaylines();
}

void WinDisplay::checkWinningPaylines() {
    auto& tables = s_.tables;
    slots::checkWinningPaylines(*m_.model, tables.tmpReelIcons, tables.winningPaylines);
    if (tables.winningPaylines.isFiveInARow) s_.owed.add(OwedSteps::Step::FiveInARow);
    App& app = m_.app();
    if (app.isDebug)
        for (auto& w : tables.winningPaylines.winningPaylines)
            app.log.print({Json("payline:"), Json(w.payline), Json("reelsInARow:"), Json(w.reelsInARow),
                           Json("payoutAmount:"), Json(w.payout), Json("paylineMultiplier"),
                           Json(w.paylineMultiplier)});
    s_.number.totalSpinWinnings = addCredits(getPaylineWinnings(), 0);  // finite, however the lines add up
    if (s_.watchers.owed && s_.number.totalSpinWinnings > 0) s_.watchers.owed(s_.number.totalSpinWinnings);
    m_.record().spinScored(s_.number.totalSpinWinnings);
    m_.autoplay().won(s_.number.totalSpinWinnings);
    rt_.after(m_.scope(), 250, [this](const TimerEvent&) { m_.runPayout(0); });
}

double WinDisplay::getPaylineWinnings() {
    const auto& lines = s_.tables.winningPaylines.winningPaylines;
    if (lines.empty()) return 0;
    App& app = m_.app();
    if (app.isDebug) app.log.print({Json("~~~TOTAL PAYLINES WON:"), Json(lines.size())});
    return slots::getPaylineWinnings(lines, app.storeTable.betAmount(), s_.number.bonusIcons);
}

void WinDisplay::drawLandingEffects() {
    Container* reelGroup = m_.reels().reelGroup();
    if (!reelGroup) return;
    if (s_.groups.bonusesGroup) s_.groups.bonusesGroup->removeSelf();
    Group& layer = newGroup(*reelGroup);
    s_.groups.bonusesGroup = &layer;
    LandingDrawing drawing;
    slots::drawLandingEffects(s_.tables.tmpReelIcons, drawing);
    for (const LandingEffect& e : drawing.effects()) {
        const Point at = m_.reels().iconCentre(e.position);
        ReelIcon* icon = m_.reels().gridIcon(e.position);
        switch (e.role) {
            case LandingRole::Orb:
                sendOrb(e.position);
                break;
            case LandingRole::WildBadge:
                wildBadge(layer, at);
                break;
            case LandingRole::BonusBadge:
                bonusBadge(layer, at);
                break;
            case LandingRole::MinigameTurn:
                minigameTurn(layer, at, icon);
                break;
            case LandingRole::Diamonds:
                diamondNumber(layer, at, e.diamondChest);
                break;
            case LandingRole::ScatterBadge:
                scatterBadge(layer, at, icon);
                break;
            case LandingRole::None:
                break;
        }
    }
}

void WinDisplay::wildBadge(Group& layer, Point at) {
    const double h = m_.reels().rowHeight();
    Image& badge = newImage(layer, "images/wild.png", at.x, at.y);
    const double k = badge.height() > 0 ? 0.35 * h / badge.height() * 0.9 : 0.9;
    badge.xScale = badge.yScale = k;
    auto emitter = std::make_shared<Ref<ParticleEmitter>>();
    Ref<Image> ref = &badge;
    // Every 3.25 s: a beat, a burst, a squeeze there and back, a rest.
    rt_.sequence(effects_, badge, kEffectsTag)
        .wait(250)
        .call([this, ref, emitter] {
            if (ref->x > 0 && ref->y > 0)
                restartBurst(emitter, *ref->parent(), "images/particles/wild-particle.json", ref->x, ref->y);
            ref->toFront();
        })
        .to({.xScale = 0.01 * k}, 1000, Easing::ContinuousLoop)
        .wait(2000)
        .loop();
}

void WinDisplay::bonusBadge(Group& layer, Point at) {
    s_.number.bonusIcons += 1;
    const double h = m_.reels().rowHeight();
    Image& badge = newImage(layer, "images/bonus.png", at.x, at.y);
    const double k = badge.height() > 0 ? 0.3 * h / badge.height() : 1;
    badge.xScale = k * 0.8 * 0.9, badge.yScale = k * 0.9;
    auto emitter = std::make_shared<Ref<ParticleEmitter>>();
    Ref<Image> ref = &badge;
    rt_.sequence(effects_, badge, kEffectsTag)
        .wait(4000)
        .call([this, ref, emitter] {
            restartBurst(emitter, *ref->parent(), "images/particles/bonus-particle.json", ref->x, ref->y);
            ref->toFront();
        })
        .loop();
}

void WinDisplay::minigameTurn(Group& layer, Point at, ReelIcon* icon) {
    s_.owed.add(OwedSteps::Step::Minigame);
    m_.burst(layer, "images/particles/wild-particle.json", at.x, at.y);
    if (!icon) return;
    Image& img = *icon->image;
    // Turn about the icon's centre, then settle back on its row.
    img.anchorY = 0.5;
    img.y += img.height() / 2;
    Ref<Image> ref = &img;
    rt_.sequence(effects_, img, kEffectsTag).to({.rotation = 360.0}, 750).call([ref] {
        ref->rotation = 0;
        ref->anchorY = 0;
        ref->y -= ref->height() / 2;
    });
}

void WinDisplay::diamondNumber(Group& layer, Point at, bool chest) {
    App& app = m_.app();
    const PlayerStore& s = app.storeTable;
    double amount = 5 * std::ceil(s.betAmount() * (1 + 0.25 * std::floor(s.level() / 3)) / 5);
    if (chest) amount *= 2;
    if (m_.isDoubleDiamonds()) amount *= 2;
    double size = 100;
    Text& t = newText(layer, number_format(amount, 0), at.x, at.y, app.fonts[0], size);
    const double reelWidth = m_.description().window.reelWidth;
    while (t.width() > reelWidth && size > 2) t.setSize(size -= 2);
    t.fill = Paint::solid({1, 0.92f, 0.15f, 1});
    t.emboss = true;
    t.embossHighlight = {0.3f, 0.1f, 0, 1};
    t.embossShadow = {0.3f, 0.1f, 0, 0.8f};
    const Point top =
        m_.reels().reelGroup()->contentTransform().apply({at.x, at.y - m_.reels().rowHeight() / 2});
    m_.runDiamondPayout(top.x, top.y, amount);
}

void WinDisplay::scatterBadge(Group& layer, Point at, ReelIcon* icon) {
    const double h = m_.reels().rowHeight();
    Image& badge = newImage(layer, "images/scatter.png", at.x, at.y);
    const double k = badge.height() > 0 ? 0.35 * h / badge.height() * 0.9 : 0.9;
    badge.xScale = badge.yScale = k;
    Ref<Image> ref = &badge;
    Ref<Image> iconRef = icon ? icon->image : Ref<Image>();
    const double rowTop = at.y - h / 2;
    auto emitter = std::make_shared<Ref<ParticleEmitter>>();
    // Every 3.75 s the badge and its star pulse together, with a burst.
    rt_.sequence(effects_, badge, kEffectsTag)
        .wait(250)
        .call([this, ref, iconRef, rowTop, emitter] {
            if (Image* star = iconRef.get()) {
                // From its row every time: a redraw may start a cycle while one still runs.
                rt_.tweens().cancelTarget(*star);
                star->y = rowTop, star->xScale = star->yScale = 1;
                rt_.tween(effects_, *star, {.y = rowTop - 10, .xScale = 1.3, .yScale = 1.3},
                          {.time = 1500, .easing = Easing::ContinuousLoop, .tag = kEffectsTag});
            }
            if (ref->x > 0 && ref->y > 0)
                restartBurst(emitter, *ref->parent(), "images/particles/scatter-icon.json", ref->x, ref->y);
            ref->toFront();
        })
        .to({.xScale = 0.0, .yScale = 1.1 * k}, 1500, Easing::ContinuousLoop)
        .wait(2000)
        .loop();
}

void WinDisplay::restartBurst(std::shared_ptr<Ref<ParticleEmitter>> slot, Group& parent,
                              const std::string& description, double x, double y) {
    if (ParticleEmitter* e = slot->get())
        e->restart();
    else
        *slot = m_.burst(parent, description, x, y);
}

void WinDisplay::sendOrb(int position) {
    ReelIcon* spreader = m_.reels().gridIcon(position);
    Container* reelGroup = m_.reels().reelGroup();
    if (!reelGroup || !spreader) return;
    // Orbs fly in a layer of their own: a redraw of the landing effects (when another orb lands)
    // replaces the badges but must not take the orbs still in flight with it.
    if (!orbLayer_) orbLayer_ = &newGroup(*reelGroup);
    orbLayer_->toFront();
    const Point at = m_.reels().iconCentre(position);
    Image& orb = newImage(*orbLayer_, "images/particles/orb.png", at.x, at.y);
    orb.xScale = orb.yScale = 0.1;
    s_.number.orbIcons += 1;
    // The spreading wild shakes about its resting place while its orb swells: seven shakes of
    // 100 ms after a first beat (none with reduced motion).
    const double x0 = at.x, y0 = at.y - m_.reels().rowHeight() / 2;
    if (!m_.app().reducedMotion()) {
        Sequence shake = rt_.sequence(effects_, *spreader->image, kEffectsTag);
        shake.wait(100);
        for (int n = 1; n <= 7; ++n)
            shake.to({.x = x0 + 5, .y = y0 + 5}, 40)
                .to({.x = x0 - 5, .y = y0 - 5}, 40)
                .to({.x = x0, .y = y0}, 20);
    }
    // Timers carry the orb's steps; the tweens only show them, so nothing that removes a picture
    // can stop the spin from being scored.
    Ref<Image> orbRef = &orb;
    rt_.tween(effects_, orb, {.xScale = 1.2, .yScale = 1.2}, {.time = 500, .tag = kEffectsTag});
    rt_.after(m_.scope(), 500, [this, orbRef, position](const TimerEvent&) {
        const int target = chooseOrbTarget(s_.tables.tmpReelIcons, position, rt_.random());
        turnIntoPlainWild(s_.tables.tmpReelIcons, target);
        const Point to = m_.reels().iconCentre(target);
        rt_.after(m_.scope(), 150, [this, orbRef, position, to](const TimerEvent&) {
            if (orbRef)
                rt_.tween(effects_, *orbRef, {.x = to.x, .y = to.y}, {.time = 500, .tag = kEffectsTag});
            rt_.after(m_.scope(), 500, [this, orbRef, position](const TimerEvent&) {
                if (orbRef) orbRef->removeSelf();
                if (orbEndsSpreading(rt_.random())) turnIntoPlainWild(s_.tables.tmpReelIcons, position);
                m_.app().sounds->playSound("wildspread", 1);
                drawLandingEffects();
                s_.number.orbIcons -= 1;
                if (s_.number.orbIcons == 0) {
                    s_.boolean.isWildOrbMoving = false;
                    checkWinningPaylines();
                }
            });
        });
    });
}

void WinDisplay::drawBoxes() {
    boxesTimer_.cancel();
    auto& tables = s_.tables;
    // Only over the grid the lines were scored on (a spin paid for since has emptied it).
    if (tables.winningPaylines.winningPaylines.empty() ||
        tables.tmpReelIcons.positions() != s_.number.reelRows * s_.number.reelColumns)
        return;
    showWinningLine(0);
    auto k = std::make_shared<size_t>(0);
    boxesTimer_ = rt_.every(effects_, 1500, 0, [this, k](const TimerEvent&) {
        const size_t count = s_.tables.winningPaylines.winningPaylines.size();
        if (count == 0) return boxesTimer_.cancel();  // a line that cannot be shown ends the cycle
        *k = (*k + 1) % count;
        showWinningLine(*k);
    });
}

void WinDisplay::showWinningLine(size_t k) {
    const auto& lines = s_.tables.winningPaylines.winningPaylines;
    Group* bonus = s_.groups.bonusesGroup.get();
    if (k >= lines.size() || !bonus) return boxesTimer_.cancel();
    const WinningLine& line = lines[k];
    const MachineDescription& d = m_.description();
    const std::optional<ColorFractions> rgb = k < d.paylineColors.size() ? d.paylineColors[k] : std::nullopt;
    if (!rgb) {
        // A line with no colour ends the cycling; the last line shown stays on screen.
        boxesTimer_.cancel();
        return;
    }
    const Color colour{static_cast<float>((*rgb)[0]), static_cast<float>((*rgb)[1]),
                       static_cast<float>((*rgb)[2]), 1};
    if (auto* old = bonus->findById("winningLine")) old->removeSelf();
    Group& boxes = newGroup(*bonus);
    boxes.id = "winningLine";
    ReelSet& reels = m_.reels();
    const int C = s_.number.reelColumns, m = line.reelsInARow;
    const double h = reels.rowHeight();
    const double reelWidth = d.window.reelWidth;
    auto top = [&](int c) { return (std::ceil(static_cast<double>(line.positions[c - 1]) / C) - 1) * h; };
    auto segment = [&](double x1, double y1, double x2, double y2) {
        Line& l = newLine(boxes, x1, y1, x2, y2);
        l.strokeWidth = d.paylineStrokeWidth;
        l.strokeColor = colour;
    };
    // Lit pictures, by picture: a tall icon on the line lights once, and the rows it covers show it.
    std::vector<const Image*> lit;
    for (int c = 1; c <= C; ++c) {
        const double centreY = top(c) + h / 2;
        if (c <= m) {
            RoundedRect& box =
                newRoundedRect(boxes, d.reelX(c), top(c) + 3 + (h - 6) / 2, reelWidth, h - 6, 4);
            box.fill = Paint::none();
            box.strokeWidth = 7;
            box.strokeColor = colour;
            const int p = line.positions[c - 1];
            if (ReelIcon* icon = reels.shownIcon(p)) {
                Image& img = *icon->image;
                img.alpha = 1;
                lit.push_back(&img);
                if (d.reels.throbWinningPayline && !s_.tables.tmpReelIcons.cell(p).has(kSpecialRecord)) {
                    // From its own row, even if an earlier throb is still running.
                    const double y0 = reels.restY(reels.shownIndex(p));
                    rt_.tweens().cancelTarget(img);
                    img.y = y0, img.xScale = img.yScale = 1;
                    rt_.sequence(effects_, img, kEffectsTag)
                        .to({.y = y0 - 10, .xScale = 1.2, .yScale = 1.2}, 500, Easing::OutSine)
                        .to({.y = y0, .xScale = 1.0, .yScale = 1.0}, 500, Easing::InSine);
                }
            }
        } else if (c == m + 1) {
            const double prevY = top(c - 1) + h / 2;
            const double shift = top(c) < top(c - 1) ? -h / 2 : top(c) > top(c - 1) ? h / 2 : 0;
            segment(d.reelX(c) - 8 - reelWidth / 2, prevY + shift, d.reelX(c), centreY);
        }
        if (c > m && c < C) segment(d.reelX(c), centreY, d.reelX(c + 1), top(c + 1) + h / 2);
        // The line runs out at the last column's outer edge: drawn on to the canvas's edge it would
        // cross the machine's frame.
        if (c > m && c == C) segment(d.reelX(C) + reelWidth / 2, centreY, d.reelX(C), centreY);
    }
    if (d.reels.dimNonWinningReelIcons)
        for (int p = 1; p <= s_.tables.tmpReelIcons.positions(); ++p) {
            ReelIcon* icon = reels.shownIcon(p);
            if (!icon || s_.tables.tmpReelIcons.cell(p).has(kSpecialRecord)) continue;
            Image& img = *icon->image;
            if (std::find(lit.begin(), lit.end(), &img) != lit.end()) continue;
            if (img.alpha > 0) img.alpha = 0.2;
        }
}

}  // namespace slots
