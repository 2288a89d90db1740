// While a column moves, every frame moves its icons down by speed x the frame multiplier; when the
// bottom icon's top passes the window's bottom it leaves and a new icon enters at the top: a filler
// while the column spins freely, the next result row once a stop is requested. The result is drawn
// (or forced) at the spin's start; what moves above it means nothing.
//
// Scopes: the stop schedule (reelStopTimer and every timer before it, the instant stop) lives in
// spin_, a child of the scene's scope, renewed when a spin or respin starts and ended when its last
// column lands. Sounds and pulses that follow an icon fed in belong to the scene: they may outlast
// the landing by a few frames.
#include "machine/ReelSet.h"

#include <cmath>

#include "machine/CoreScene.h"

namespace slots {

using namespace engine;

namespace {
const Filter kReelBlur = Filter::verticalBlur(30, 100);
// Quick spin: the free run before the first stop and the gaps between stops shrink by these; the
// order, the draws and the result stay those of a spin at full length.
constexpr double kQuickRun = 0.35, kQuickGap = 0.5;
}  // namespace

ReelSet::Timing ReelSet::timing() const {
    const auto& reels = m_.description().reels;
    if (!m_.app().storeTable.get(store::quickSpin)) return {reels.spinLength, reels.lengthBetweenReelsStop};
    return {reels.spinLength * kQuickRun, reels.lengthBetweenReelsStop * kQuickGap};
}

ReelSet::ReelSet(CoreScene& machine)
    : m_(machine), s_(machine.state_), rt_(machine.rt()), spin_(machine.scope()) {}

ReelIcon ReelSet::makeIcon(int column, int id, bool hidden, bool blurred) {
    ReelIcon icon;
    Image& img =
        newImage(*reelGroup_, "machines/" + m_.levelPath + "/images/reels/" + std::to_string(id) + ".png",
                 m_.description().reelX(column), 0);
    img.anchorY = 0;
    if (hidden) img.alpha = 0;
    if (blurred) img.filter = kReelBlur;
    icon.image = &img;
    icon.rowsTall = m_.model->icon(id).rowsTall;
    return icon;
}

ReelIcon ReelSet::getRandomReelIcon(int column, bool hidden) {
    // Fillers: any icon the column shows, evenly; the odds play no part above the result, so they
    // draw from the cosmetic generator and never shift the draws that decide spins.
    const int id =
        static_cast<int>(rt_.cosmeticRandom().uniformInt(1, m_.model->column(column).maxReelNumber));
    return makeIcon(column, id, hidden, true);
}

void ReelSet::setupReels() {
    const MachineDescription& d = m_.description();
    auto& number = s_.number;
    auto& tables = s_.tables;
    number.reelColumns = m_.model->columns;
    number.reelRows = m_.model->rows;
    const int R = number.reelRows, C = number.reelColumns;
    const double reelHeight = d.window.reelHeight;
    rowHeight_ = reelHeight / R;
    Container& window = newContainer(m_.view(), kCanvasWidth, reelHeight);
    window.anchorX = window.anchorY = 0;
    window.x = 0;
    window.y = d.window.reelLocationY;
    window.fill = Paint::solid({1, 1, 1, 1});
    reelGroup_ = &window;
    tables.reelImages.assign(C, std::vector<ReelIcon>(R + 1));
    tables.reelsToSpin.assign(C, false);
    tables.stopReelRequest.assign(C, 0);
    for (int c = 1; c <= C; ++c) {
        if (d.window.debugShowBackroundColor) {
            Rect& r = newRect(window, d.reelX(c), reelHeight / 2, d.window.reelWidth, reelHeight);
            r.setFillColor(1, 1, 0, 0.6f);
        }
        auto& col = tables.reelImages[c - 1];
        for (int i = 1; i <= R + 1; ++i) {
            if (col[i - 1].image) continue;  // covered by a tall filler above
            col[i - 1] = getRandomReelIcon(c, false);
            col[i - 1].image->y = (i - 2) * rowHeight_;
            for (int k = 1; k < col[i - 1].rowsTall && i + k <= R + 1; ++k) {
                col[i + k - 1] = getRandomReelIcon(c, true);
                col[i + k - 1].image->y = (i + k - 2) * rowHeight_;
                col[i + k - 1].coveredBy = i;
            }
        }
        for (auto& icon : col)
            if (icon.image) icon.image->filter = Filter::none();
    }
}

void ReelSet::getReelColumns() {
    if (forced_) {
        s_.tables.reelCombos = std::move(*forced_);
        forced_.reset();
        return;
    }
    s_.boolean.hooks = slots::getReelColumns(*m_.model, rt_.random(), s_.boolean.hooks, s_.tables.reelCombos);
}

void ReelSet::startReelsSpinning() {
    auto& boolean = s_.boolean;
    auto& number = s_.number;
    auto& tables = s_.tables;
    // Whatever the last spin still had scheduled for its stops, and its looks, end here.
    spin_.renew();
    m_.wins().clearEffects();
    boolean.areReelsSpinning = true;
    number.totalSpinWinnings = 0;
    number.amountWon = 0;
    boolean.didCoinExplodeRun = false;
    PlayerStore& s = m_.app().storeTable;
    s.set(store::spins, s.get(store::spins) + 1);
    m_.updateTextFields();
    getReelColumns();
    m_.record().spinStarted(s.freeSpins() > 0);
    m_.app().sounds->playSound(s.freeSpins() == 0 ? "reelSpinning" : "freespins", 0);
    for (int c = 1; c <= number.reelColumns; ++c) {
        tables.stopReelRequest[c - 1] = 0;
        tables.reelsToSpin[c - 1] = true;
    }
    number.scatterIcons = number.bonusIcons = number.stoppedReels = 0;
    if (s_.groups.bonusesGroup) s_.groups.bonusesGroup->removeSelf();
    scattersFed_.assign(number.reelColumns, 0);
    // Every icon leaves its rest as the reels start: no pulse, throb, turn or dimming rides along.
    for (int c = 1; c <= number.reelColumns; ++c) {
        auto& col = tables.reelImages[c - 1];
        for (int i = 1; i <= static_cast<int>(col.size()); ++i) {
            const ReelIcon& icon = col[i - 1];
            Image* img = icon.image.get();
            if (!img) continue;
            img->filter = kReelBlur;
            img->xScale = img->yScale = 1;
            img->rotation = 0;
            img->anchorY = 0;
            img->x = m_.description().reelX(c);
            img->y = i == 1 ? -icon.rowsTall * rowHeight_ : restY(i);
            img->alpha = icon.coveredBy ? 0 : 1;
        }
    }
    moveReels(m_.description().window.speed);
}

void ReelSet::moveReels(double speed) {
    speed_ = m_.app().storeTable.freeSpins() > 0 ? speed * 1.5 : speed;
    gameLoop_.cancel();
    gameLoop_ = rt_.onFrame(m_.scope(), [this](const FrameEvent& e) { gameLoop(e); });
}

void ReelSet::stopMoving() {
    gameLoop_.cancel();
}

void ReelSet::gameLoop(const FrameEvent& e) {
    const double step = speed_ * e.multiplier;
    const double reelHeight = reelGroup_->height();
    const int R = s_.number.reelRows;
    for (int c = 1; c <= s_.number.reelColumns; ++c) {
        if (!s_.tables.reelsToSpin[c - 1]) continue;
        auto& col = s_.tables.reelImages[c - 1];
        for (auto& icon : col)
            if (icon.image) icon.image->y += step;
        // Only the bottom icon can leave, so a column is fed at most once a frame.
        if (col[R].image && col[R].image->y > reelHeight) {
            if (s_.tables.stopReelRequest[c - 1])
                newPreSelectedReelIcon(c);
            else
                newReelIcon(c);
        }
    }
}

void ReelSet::newReelIcon(int column) {
    auto& col = s_.tables.reelImages[column - 1];
    const int R = s_.number.reelRows;
    if (col[R].image) col[R].image->removeSelf();
    for (int i = R; i >= 1; --i) col[i] = std::move(col[i - 1]);
    col[0] = getRandomReelIcon(column, false);
    col[0].image->y = (col[1].image ? col[1].image->y : 0) - rowHeight_ * col[0].rowsTall;
}

ReelIcon ReelSet::getPreDefinedIcon(int column) {
    const int k = s_.tables.stopReelRequest[column - 1];
    const int id = s_.tables.reelCombos.at(k, column);
    ReelIcon icon = makeIcon(column, id, false, true);
    icon.column = column;
    icon.value = id;
    const IconInfo& info = m_.model->icon(id);
    icon.special.value = static_cast<uint8_t>(id);
    icon.special.flags = info.flags;
    icon.special.multiplier = info.multiplier;
    // The icon's effect as it is fed in, by its first role.
    if (info.has(kWildSpread)) {
        s_.boolean.isWildOrbMoving = true;
        playLater(250, "wild");
    } else if (info.has(kWild)) {
        playLater(250, "wild");
    } else if (info.has(kScatter) && m_.description().reels.scatterIconsNeeded > 0) {
        s_.number.scatterIcons += 1;
        scattersFed_[column - 1] += 1;
        Ref<Image> ref = icon.image;
        rt_.after(m_.scope(), 250, [this, ref](const TimerEvent&) {
            m_.app().sounds->playSound("scatter", 1);
            if (!ref) return;
            ref->filter = Filter::brightness(0);
            rt_.tween(m_.scope(), *ref, {.filterIntensity = 1.0},
                      {.time = 800, .easing = Easing::ContinuousLoop, .tag = kEffectsTag});
        });
    } else if (info.has(kDiamondChest) || info.has(kDiamonds)) {
        playLater(250, "diamonds");
    }
    return icon;
}

void ReelSet::playLater(double ms, const std::string& sound) {
    rt_.after(m_.scope(), ms, [this, sound](const TimerEvent&) { m_.app().sounds->playSound(sound, 1); });
}

void ReelSet::newPreSelectedReelIcon(int column) {
    auto& col = s_.tables.reelImages[column - 1];
    const int R = s_.number.reelRows;
    const int k = s_.tables.stopReelRequest[column - 1];
    if (col[R].image) col[R].image->removeSelf();
    for (int i = R; i >= 1; --i) col[i] = std::move(col[i - 1]);
    col[0] = k <= R ? getPreDefinedIcon(column) : getRandomReelIcon(column, false);
    col[0].image->y = (col[1].image ? col[1].image->y : 0) - rowHeight_ * col[0].rowsTall;
    if (k == R + 1)
        landColumn(column);
    else
        s_.tables.stopReelRequest[column - 1] = k + 1;
}

void ReelSet::landColumn(int column) {
    auto& col = s_.tables.reelImages[column - 1];
    const int R = s_.number.reelRows;
    s_.tables.reelsToSpin[column - 1] = false;
    for (auto& icon : col) {
        if (icon.image) icon.image->filter = Filter::none();
        icon.coveredBy = 0;
    }
    // A tall result icon covers the rows below it: those pictures hide and take its role.
    for (int i = 2; i <= R; ++i) {
        const int tall = col[i - 1].rowsTall;
        for (int k = 1; k < tall && i + k <= R + 1; ++k) {
            ReelIcon& below = col[i + k - 1];
            if (below.image) below.image->alpha = 0;
            below.value = col[i - 1].value;
            below.special = col[i - 1].special;
            below.column = column;
            below.rowsTall = 1;
            below.coveredBy = col[i - 1].coveredBy ? col[i - 1].coveredBy : i;
        }
    }
    const auto& w = m_.description().window;
    for (int i = 1; i <= R + 1; ++i) {
        Image* img = col[i - 1].image.get();
        if (!img) continue;
        const double rest = i == 1 ? -col[0].rowsTall * rowHeight_ : restY(i);
        img->y = rest;
        // Down and back; the bounce of the icon at index R ends the column's landing.
        Sequence bounce = rt_.sequence(m_.scope(), *img);
        bounce.to({.y = rest + w.bounceDistance}, w.bounceTime, Easing::OutSine)
            .to({.y = rest}, w.bounceTime, Easing::InSine);
        if (i == R) bounce.call([this, column] { columnLanded(column); });
    }
}

void ReelSet::restartStops(double spacing) {
    const int C = s_.number.reelColumns;
    reelStopTimer.cancel();
    reelStopTimer =
        rt_.every(spin_, spacing, C - 1, [this](const TimerEvent& e) { requestStop(e.count + 1); });
}

void ReelSet::columnLanded(int column) {
    auto& number = s_.number;
    m_.app().sounds->playSound("reelStop", 1);
    number.stoppedReels += 1;
    if (s_.watchers.columnLanded) s_.watchers.columnLanded(column);
    const int C = number.reelColumns;
    const int needed = m_.description().reels.scatterIconsNeeded;
    if (number.stoppedReels == C) {
        spin_.end();  // the spin's stop schedule is over: nothing of it may reach the next spin
        rt_.after(m_.scope(), 150, [this](const TimerEvent&) { m_.reelsStopped(); });
        return;
    }
    if (needed <= 0) return;  // a machine without free spins has no scatter schedule
    if (number.scatterIcons == needed - 1) {
        // One scatter short: slow the rest down and let the drum roll.
        rt_.after(spin_, 500, [this, C](const TimerEvent&) {
            if (s_.number.stoppedReels < C) m_.app().sounds->playSound("drumroll", 1);
        });
        restartStops(2 * timing().between);
    } else if (number.scatterIcons >= needed) {
        m_.app().sounds->stopSound("drumroll");
        restartStops(timing().between / 2);
    }
}

void ReelSet::requestStop(int column) {
    auto& tables = s_.tables;
    if (column < 1 || column > s_.number.reelColumns || !tables.reelsToSpin[column - 1]) return;
    // A column feeding its result starts it over. The scatters it fed so far are fed again, so they
    // are taken off the count first: two scatters must never award free spins by being counted twice.
    if (tables.stopReelRequest[column - 1] > 0) {
        if (s_.watchers.feedRestarted) s_.watchers.feedRestarted(column);
        s_.number.scatterIcons -= scattersFed_[column - 1];
        scattersFed_[column - 1] = 0;
    }
    tables.stopReelRequest[column - 1] = 1;
}

void ReelSet::startStopSchedule() {
    const Timing t = timing();
    reelStopTimer = rt_.after(spin_, t.run, [this, between = t.between](const TimerEvent&) {
        for (int c = 1; c <= s_.number.reelColumns; ++c) {
            const double j = static_cast<double>(rt_.random().uniformInt(-15, 15));
            reelStopTimer = rt_.after(spin_, between * c + between * j / 100,
                                      [this, c](const TimerEvent&) { requestStop(c); });
        }
    });
}

void ReelSet::startRespinSchedule() {
    const Timing t = timing();
    reelStopTimer = rt_.after(spin_, t.run, [this, between = t.between](const TimerEvent&) {
        reelStopTimer = rt_.every(spin_, between, s_.number.reelColumns,
                                  [this](const TimerEvent& e) { requestStop(e.count); });
    });
}

void ReelSet::instantStop() {
    rt_.after(spin_, 150, [this](const TimerEvent&) {
        reelStopTimer.cancel();
        for (int c = 1; c <= s_.number.reelColumns; ++c) requestStop(c);
    });
}

ReelIcon* ReelSet::gridIcon(int position) {
    const int C = s_.number.reelColumns;
    const int row = (position - 1) / C + 1, column = (position - 1) % C + 1;  // row 1 = top
    ReelIcon& icon = s_.tables.reelImages[column - 1][row];                   // index row + 1
    return icon.image ? &icon : nullptr;
}

int ReelSet::shownIndex(int position) {
    ReelIcon* icon = gridIcon(position);
    const int row = (position - 1) / s_.number.reelColumns + 1;
    return icon && icon->coveredBy ? icon->coveredBy : row + 1;
}

ReelIcon* ReelSet::shownIcon(int position) {
    ReelIcon* icon = gridIcon(position);
    if (!icon || !icon->coveredBy) return icon;
    const int column = (position - 1) % s_.number.reelColumns + 1;
    ReelIcon& cover = s_.tables.reelImages[column - 1][icon->coveredBy - 1];
    return cover.image ? &cover : icon;
}

Point ReelSet::iconCentre(int position) const {
    const int C = s_.number.reelColumns;
    const int row = (position - 1) / C + 1, column = (position - 1) % C + 1;
    return {m_.description().reelX(column), (row - 1) * rowHeight_ + rowHeight_ / 2};
}

}  // namespace slots
