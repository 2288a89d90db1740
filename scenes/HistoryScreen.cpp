// The screen's view, bottom to top: the dim layer, the machine's panel, the list (a scroll view, one
// band per round in alternating colours under its gold frame), the title plaque over the panel's top
// edge, the close button at the list's top edge.
#include "scenes/HistoryScreen.h"

#include <cmath>
#include <ctime>

#include "app/App.h"
#include "engine/display/ScrollView.h"
#include "machine/Machine.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"
#include "utilities/ScreenArt.h"

namespace slots {

using namespace engine;

namespace {

// Reads a member as a whole number, rounded down; NaN and infinity become 0, so the callers' tests
// against 0 stay meaningful.
double amountOf(const Json& j, const char* key) {
    const double v = jsonNumber(j, key);
    return std::isfinite(v) ? std::floor(v) : 0;
}

// Repeats the finite check because list elements come here straight from the record, without
// passing through amountOf.
std::string credits(double v) {
    return number_format(std::isfinite(v) ? std::floor(v) : 0, 0);
}

// The amounts of a list member, joined: "0, 25, 1,250"; cut with "..." past `most`.
std::string amounts(const Json& list, size_t most) {
    // Elements that are not numbers are skipped and do not count towards the limit. With a limit
    // of 4, five numbers give the first four and then ", ...".
    std::string out;
    size_t n = 0;
    for (const Json& v : list) {
        if (!v.is_number()) continue;
        if (n++ == most) return out + ", ...";
        out += (out.empty() ? "" : ", ") + credits(v.get<double>());
    }
    return out;
}

std::string timeText(double seconds) {
    // The range is checked before the cast, since converting a double that time_t cannot hold is
    // undefined. A time outside it gives an empty text, as does a failed conversion; otherwise the
    // result is in the device's local time.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 253402300799.0) return "";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "";
    char buf[40];
    std::strftime(buf, sizeof buf, "%d %b %Y  %H:%M", &tm);
    return buf;
}

}  // namespace

// Turns one record into texts without touching the display. A line that does not apply stays
// empty, and create() leaves it out of the band; the title, bet and paid texts always have
// content.
HistoryScreen::RoundLines HistoryScreen::describe(const Json& round) {
    RoundLines l;
    const double id = amountOf(round, "id");
    l.title = id > 0 ? "Round " + credits(id) : "Round";
    // The fallback of -1 lies below timeText's lower limit, so it shows no time rather than a date
    // in 1970.
    l.time = timeText(jsonNumber(round, "time", -1));
    const double bet = amountOf(round, "bet");
    const Json& spins = jsonList(round, "spins");
    const double freeSpins = amountOf(round, "freeSpins");
    l.bet = bet > 0 ? "Bet " + credits(bet) : "Reward";
    const std::string dot = "  \u00b7  ";
    // The paid spin first, then the free spins it won.
    if (!spins.empty() && spins.front().is_number()) {
        l.bet += dot + "Spin paid " + credits(spins.front().get<double>());
        if (freeSpins > 0) {
            Json rest = Json::array();
            // With a bet, the first spin is the paid one and already stands on the bet line, so
            // the list starts at the second. Bet 50, spins 100, 0, 25, two free spins and a
            // recorded total of 25 give "2 free spins paid 25: 0, 25". The total is taken from the
            // record, not summed here.
            for (size_t i = bet > 0 ? 1 : 0; i < spins.size(); ++i) rest.push_back(spins[i]);
            l.spins = credits(freeSpins) + " free spins paid " + credits(amountOf(round, "freeSpinTotal")) +
                      ": " + amounts(rest, 8);
        }
    }
    std::string bonus;
    const Json& games = jsonList(round, "minigames");
    if (!games.empty()) bonus = (games.size() == 1 ? "Minigame " : "Minigames ") + amounts(games, 4);
    const Json& levels = jsonList(round, "levelUps");
    // The dot separates the two parts only when a minigame part exists, so a round with just a
    // level-up starts directly with "Level up: ".
    if (!levels.empty()) bonus += (bonus.empty() ? "" : dot) + std::string("Level up: ") + amounts(levels, 4);
    l.bonus = bonus;
    const double paid = amountOf(round, "paid");
    // The bare "0" doubles as a marker: create() compares against it to choose the gold or the
    // muted colour.
    l.paid = paid > 0 ? "+" + credits(paid) : "0";
    l.recovered = jsonFlag(round, "recovered");
    return l;
}

void HistoryScreen::create(const SceneParams&) {
    Machine* machine = machineBelow(*this);
    // The artwork folder follows the machine under this overlay, or the app's current machine name
    // when there is none.
    const std::string folder = machine ? machine->folderName() : app_.machineName;
    Group& g = view();
    swallowTouches(popups::dimLayer(g, 0.6));
    newImage(g, "machines/" + folder + "/images/modalBG.png", kListX + kListWidth / 2,
             kListY + kListHeight / 2);
    const Json& rounds = app_.history.rounds();
    ScrollViewOptions o;
    o.width = kListWidth, o.height = kListHeight;
    // At least one row of height, because an empty history still shows one band with its message.
    o.scrollHeight = std::max(1.0, static_cast<double>(rounds.size())) * kRowHeight;
    ScrollView& list = newScrollView(g, app_.rt.frames(), kListX, kListY, o);
    list.id = "historyList";
    screenart::titlePlaque(g, "GAME HISTORY", kCanvasWidth / 2, kTitleY, "historyPlaque", kTitleScale);
    screensui::hidingCloseControls(*this, app_.rt, g, kCloseX, kListY, app_.fonts[0], "historyClose");
    // Leaves a margin of 8 units on each side of a band inside the list.
    const double rowWidth = kListWidth - 16;
    const double rowLeft = (kListWidth - rowWidth) / 2;
    Group& content = list.content();
    if (rounds.empty()) {
        Rect& band = popups::listRowBand(content, kListWidth / 2, kRowHeight / 2, rowWidth, kRowHeight, 0);
        band.id = "historyRow1";
        screenart::rowFrame(content, kListWidth / 2, kRowHeight / 2, rowWidth, kRowHeight);
        Text& none = newText(content, "No rounds played yet. Spin to start your history!", kListWidth / 2,
                             kRowHeight / 2, "system", 26, rowWidth - 60, TextAlign::Center);
        none.setFillColor(1, 0.95f, 0.82f);
        none.id = "historyEmpty";
        return;
    }
    for (size_t i = 0; i < rounds.size(); ++i) {
        const RoundLines l = describe(rounds[i]);
        const std::string n = std::to_string(i + 1);
        // Rows are laid out from index 0 in content coordinates, while the ids count from 1: the
        // first round is "historyRow1" with its middle at 85, the second has its top at 170.
        const double top = static_cast<double>(i) * kRowHeight, middle = top + kRowHeight / 2;
        Rect& band = popups::listRowBand(content, kListWidth / 2, middle, rowWidth, kRowHeight, i);
        band.id = "historyRow" + n;
        screenart::rowFrame(content, kListWidth / 2, middle, rowWidth, kRowHeight);
        const double left = rowLeft + 25, right = rowLeft + rowWidth - 25;
        // The title and the lines under it sit as one block in the band's middle.
        const int lines = !l.bet.empty() + !l.spins.empty() + !l.bonus.empty();
        const double blockTop = middle - (40 + 32.0 * lines) / 2;
        Text& title = newText(content, l.title, left, blockTop + 18, "system-bold", 28);
        title.anchorX = 0;
        title.setFillColor(1, 0.85f, 0.4f);
        title.id = "historyTitle" + n;
        // Placed after the title's measured width, so a longer round number pushes the time to the
        // right.
        Text& when = newText(content, l.time, left + title.width() + 18, blockTop + 20, "system", 20);
        when.anchorX = 0;
        when.setFillColor(0.8f, 0.75f, 0.9f);
        double y = blockTop + 56;
        // The addresses identify the line when its id is chosen below. y advances only for a line
        // that is shown, so a missing one leaves no gap.
        for (const std::string* line : {&l.bet, &l.spins, &l.bonus}) {
            if (line->empty()) continue;
            Text& t = newText(content, *line, left, y, "system", 22, rowWidth - 230);
            t.anchorX = 0;
            t.setFillColor(1, 0.95f, 0.82f);
            t.id = (line == &l.bet ? "historyBet" : line == &l.spins ? "historySpins" : "historyBonus") + n;
            y += 32;
        }
        Text& paid = newText(content, l.paid, right, middle, "system-bold", 40, 0, TextAlign::Right);
        // Anchored by its right edge, so longer amounts grow to the left.
        paid.anchorX = 1;
        paid.id = "historyPaid" + n;
        if (l.paid != "0")
            paid.fill = Paint::vertical({1, 0.93f, 0.55f, 1}, {0.93f, 0.6f, 0.1f, 1});
        else
            paid.setFillColor(0.75f, 0.72f, 0.82f);
        if (l.recovered) {
            Text& tag = newText(content, "FINISHED AFTER RESTART", right, middle + 40, "system-bold", 15, 0,
                                TextAlign::Right);
            tag.anchorX = 1;
            tag.setFillColor(0.55f, 0.9f, 0.6f);
            tag.id = "historyRecovered" + n;
        }
    }
}

}  // namespace slots
