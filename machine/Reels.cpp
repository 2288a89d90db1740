// The reels. Each column keeps R + 1 icon pictures (index 1 just above the window, 2..R+1 the visible
// rows top to bottom) in tables.reelImages. While a column moves, every frame moves its icons down by
// speed x the frame multiplier; when the bottom icon's top passes the window's bottom it leaves and a
// new icon enters at the top: a filler while the column spins freely, the next result row once a stop
// is requested. The result is drawn at the spin's start; what moves above it means nothing.
#include <cmath>

#include "machine/CoreScene.h"

namespace slots {

using namespace engine;

namespace {
const Filter kReelBlur = Filter::verticalBlur(30, 100);
}  // namespace

double CoreScene::reelX(int column) const {
    const Json& cols = reelData["reelData"];
    return jsonNumber(cols[static_cast<size_t>(column - 1)], "reelXPosition");
}

ReelIcon CoreScene::makeIcon(int column, int id, bool hidden, bool blurred) {
    ReelIcon icon;
    Image& img =
        newImage(*reelGroup_, "machines/" + levelPath + "/images/reels/" + std::to_string(id) + ".png",
                 reelX(column), 0);
    img.anchorY = 0;
    if (hidden) img.alpha = 0;
    if (blurred) img.filter = kReelBlur;
    icon.image = &img;
    icon.rowsTall = model->icon(id).rowsTall;
    return icon;
}

ReelIcon CoreScene::getRandomReelIcon(int column, bool hidden) {
    // Fillers: any icon the column shows, evenly; the odds play no part above the result.
    const int id = static_cast<int>(rt_.random().uniformInt(1, model->column(column).maxReelNumber));
    return makeIcon(column, id, hidden, true);
}

void CoreScene::setupReels() {
    const Json& data = jsonRecord(reelData, "data");
    number.reelColumns = model->columns;
    number.reelRows = model->rows;
    const int R = number.reelRows, C = number.reelColumns;
    const double reelHeight = jsonNumber(data, "reelHeight", 420);
    rowHeight_ = reelHeight / R;
    Container& window = newContainer(view(), kCanvasWidth, reelHeight);
    window.anchorX = window.anchorY = 0;
    window.x = 0;
    window.y = jsonNumber(data, "reelLocationY");
    window.fill = Paint::solid({1, 1, 1, 1});
    reelGroup_ = &window;
    tables.reelImages.assign(C, std::vector<ReelIcon>(R + 1));
    tables.reelsToSpin.assign(C, false);
    tables.stopReelRequest.assign(C, 0);
    const bool debugBackground = jsonFlag(data, "debugShowBackroundColor");
    for (int c = 1; c <= C; ++c) {
        if (debugBackground) {
            Rect& r =
                newRect(window, reelX(c), reelHeight / 2, jsonNumber(data, "reelWidth", 132), reelHeight);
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
            }
        }
        for (auto& icon : col)
            if (icon.image) icon.image->filter = Filter::none();
    }
}

void CoreScene::getReelColumns() {
    boolean.hooks = slots::getReelColumns(*model, rt_.random(), boolean.hooks, tables.reelCombos);
}

void CoreScene::startReelsSpinning() {
    boolean.areReelsSpinning = true;
    number.totalSpinWinnings = 0;
    number.amountWon = 0;
    boolean.didCoinExplodeRun = false;
    PlayerStore& s = app_.storeTable;
    s.set("stats.spins", s.number("stats.spins").value_or(0) + 1);
    updateTextFields();
    getReelColumns();
    app_.sounds->playSound(s.freeSpins() == 0 ? "reelSpinning" : "freespins", 0);
    for (int c = 1; c <= number.reelColumns; ++c) {
        tables.stopReelRequest[c - 1] = 0;
        tables.reelsToSpin[c - 1] = true;
    }
    number.scatterIcons = number.bonusIcons = number.stoppedReels = 0;
    if (groups.bonusesGroup) groups.bonusesGroup->removeSelf();
    if (orbLayer_) orbLayer_->removeSelf();
    scattersFed_.assign(number.reelColumns, 0);
    for (auto& col : tables.reelImages)
        for (auto& icon : col)
            if (icon.image) icon.image->filter = kReelBlur;
    moveReels(jsonNumber(jsonRecord(reelData, "data"), "speed", 40));
}

void CoreScene::moveReels(double speed) {
    speed_ = app_.storeTable.freeSpins() > 0 ? speed * 1.5 : speed;
    if (gameLoopId_) rt_.frames().remove(gameLoopId_);
    gameLoopId_ = rt_.frames().add([this](const FrameEvent& e) { gameLoop(e); });
}

void CoreScene::gameLoop(const FrameEvent& e) {
    const double step = speed_ * e.multiplier;
    const double reelHeight = reelGroup_->height();
    const int R = number.reelRows;
    for (int c = 1; c <= number.reelColumns; ++c) {
        if (!tables.reelsToSpin[c - 1]) continue;
        auto& col = tables.reelImages[c - 1];
        for (auto& icon : col)
            if (icon.image) icon.image->y += step;
        // Only the bottom icon can leave, so a column is fed at most once a frame.
        if (col[R].image && col[R].image->y > reelHeight) {
            if (tables.stopReelRequest[c - 1])
                newPreSelectedReelIcon(c);
            else
                newReelIcon(c);
        }
    }
}

void CoreScene::newReelIcon(int column) {
    auto& col = tables.reelImages[column - 1];
    const int R = number.reelRows;
    if (col[R].image) col[R].image->removeSelf();
    for (int i = R; i >= 1; --i) col[i] = std::move(col[i - 1]);
    col[0] = getRandomReelIcon(column, false);
    col[0].image->y = (col[1].image ? col[1].image->y : 0) - rowHeight_ * col[0].rowsTall;
}

ReelIcon CoreScene::getPreDefinedIcon(int column) {
    const int k = tables.stopReelRequest[column - 1];
    const int id = tables.reelCombos.at(k, column);
    ReelIcon icon = makeIcon(column, id, false, true);
    icon.column = column;
    icon.value = id;
    const IconInfo& info = model->icon(id);
    icon.special.value = static_cast<uint8_t>(id);
    icon.special.flags = info.flags;
    icon.special.multiplier = info.multiplier;
    // The icon's effect as it is fed in, by its first role.
    if (info.has(kWildSpread)) {
        boolean.isWildOrbMoving = true;
        playLater(250, "wild");
    } else if (info.has(kWild)) {
        playLater(250, "wild");
    } else if (info.has(kScatter) && scatterIconsNeeded() > 0) {
        number.scatterIcons += 1;
        scattersFed_[column - 1] += 1;
        Ref<Image> ref = icon.image;
        rt_.after(250, [this, ref](const TimerEvent&) {
            app_.sounds->playSound("scatter", 1);
            if (!ref) return;
            ref->filter = Filter::brightness(0);
            rt_.tween(*ref, {.filterIntensity = 1.0}, {.time = 800, .easing = Easing::ContinuousLoop});
        });
    } else if (info.has(kDiamondChest) || info.has(kDiamonds)) {
        playLater(250, "diamonds");
    }
    return icon;
}

void CoreScene::playLater(double ms, const std::string& sound) {
    rt_.after(ms, [this, sound](const TimerEvent&) { app_.sounds->playSound(sound, 1); });
}

void CoreScene::newPreSelectedReelIcon(int column) {
    auto& col = tables.reelImages[column - 1];
    const int R = number.reelRows;
    const int k = tables.stopReelRequest[column - 1];
    if (col[R].image) col[R].image->removeSelf();
    for (int i = R; i >= 1; --i) col[i] = std::move(col[i - 1]);
    col[0] = k <= R ? getPreDefinedIcon(column) : getRandomReelIcon(column, false);
    col[0].image->y = (col[1].image ? col[1].image->y : 0) - rowHeight_ * col[0].rowsTall;
    if (k == R + 1)
        landColumn(column);
    else
        tables.stopReelRequest[column - 1] = k + 1;
}

void CoreScene::landColumn(int column) {
    auto& col = tables.reelImages[column - 1];
    const int R = number.reelRows;
    tables.reelsToSpin[column - 1] = false;
    for (auto& icon : col)
        if (icon.image) icon.image->filter = Filter::none();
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
        }
    }
    const Json& data = jsonRecord(reelData, "data");
    const double bounceTime = jsonNumber(data, "bounceTime", 100),
                 bounceDistance = jsonNumber(data, "bounceDistance", 20);
    for (int i = 1; i <= R + 1; ++i) {
        Image* img = col[i - 1].image.get();
        if (!img) continue;
        const double rest = i == 1 ? -col[0].rowsTall * rowHeight_ : (i - 2) * rowHeight_;
        img->y = rest;
        Ref<Image> ref = img;
        const bool last = i == R;  // the bounce of the icon at index R ends the column's landing
        rt_.tween(*img, {.y = rest + bounceDistance},
                  {.time = bounceTime,
                   .easing = Easing::OutSine,
                   .onComplete = [this, ref, rest, bounceTime, last, column] {
                       if (!ref) return;
                       rt_.tween(
                           *ref, {.y = rest},
                           {.time = bounceTime, .easing = Easing::InSine, .onComplete = [this, last, column] {
                                if (last) columnLanded(column);
                            }});
                   }});
    }
}

void CoreScene::columnLanded(int column) {
    (void)column;
    app_.sounds->playSound("reelStop", 1);
    number.stoppedReels += 1;
    const int C = number.reelColumns;
    const Json& reels = jsonRecord(machineData, "reels");
    const int needed = scatterIconsNeeded();
    const double between = jsonNumber(reels, "lengthBetweenReelsStop", 250);
    if (number.stoppedReels == C) {
        rt_.after(150, [this](const TimerEvent&) { reelsStopped(); });
        return;
    }
    auto restartStops = [this, C](double spacing) {
        reelStopTimer.cancel();
        reelStopTimer = rt_.every(spacing, C - 1, [this](const TimerEvent& e) { requestStop(e.count + 1); });
    };
    if (needed <= 0) return;  // a machine without free spins has no scatter schedule
    if (number.scatterIcons == needed - 1) {
        // One scatter short: slow the rest down and let the drum roll.
        rt_.after(500, [this, C](const TimerEvent&) {
            if (number.stoppedReels < C) app_.sounds->playSound("drumroll", 1);
        });
        restartStops(2 * between);
    } else if (number.scatterIcons >= needed) {
        app_.sounds->stopSound("drumroll");
        restartStops(between / 2);
    }
}

void CoreScene::requestStop(int column) {
    if (column < 1 || column > number.reelColumns || !tables.reelsToSpin[column - 1]) return;
    // A column feeding its result starts it over. The scatters it fed so far are fed again, so they
    // are taken off the count first: two scatters must never award free spins by being counted twice.
    if (tables.stopReelRequest[column - 1] > 0) {
        number.scatterIcons -= scattersFed_[column - 1];
        scattersFed_[column - 1] = 0;
    }
    tables.stopReelRequest[column - 1] = 1;
}

int CoreScene::scatterIconsNeeded() const {
    return static_cast<int>(jsonNumber(jsonRecord(machineData, "reels"), "scatterIconsNeeded"));
}

void CoreScene::startStopSchedule() {
    const Json& reels = jsonRecord(machineData, "reels");
    const double between = jsonNumber(reels, "lengthBetweenReelsStop", 250);
    reelStopTimer = rt_.after(jsonNumber(reels, "spinLength", 1000), [this, between](const TimerEvent&) {
        for (int c = 1; c <= number.reelColumns; ++c) {
            const double j = static_cast<double>(rt_.random().uniformInt(-15, 15));
            reelStopTimer =
                rt_.after(between * c + between * j / 100, [this, c](const TimerEvent&) { requestStop(c); });
        }
    });
}

}  // namespace slots
