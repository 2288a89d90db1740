// Both screens build their content into one group and centre that group on the canvas once it is
// filled, so a machine with more icons or paylines still sits in the middle. The background, the
// arrow and the close button are outside the group, fixed to the canvas. A file that cannot be read
// is named in its toast (the machine's own messages) and the screen shows what it has: the
// background, its arrow and its close button.
#include "scenes/PayScreens.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/Events.h"
#include "app/Screens.h"
#include "machine/Machine.h"
#include "machine/MachineFiles.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/Colors.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

namespace {

// Moves the filled group so that the box around what it holds is centred on the canvas.
void centre(Group& content) {
    if (content.numChildren() == 0) return;
    const Bounds b = content.contentBounds();
    content.x += kCanvasWidth / 2 - (b.xMin + b.xMax) / 2;
    content.y += kCanvasHeight / 2 - (b.yMin + b.yMax) / 2;
}

std::optional<double> payEntry(const Json& list, size_t index) {
    if (!list.is_array() || index >= list.size() || !list[index].is_number()) return std::nullopt;
    const double v = list[index].get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The pay lines of one icon, from the highest count down, top-left at (x, y); returns the y of the
// line after the last.
double payLines(Group& g, const Json& pays, double bet, double x, double y, const std::string& gap,
                const std::string& amountFont) {
    if (!pays.is_array()) return y;
    for (size_t j = pays.size(); j >= 1; --j) {
        const auto entry = payEntry(pays, j - 1);
        if (!entry || *entry <= 0) continue;
        Text& label =
            newText(g, "x" + std::to_string(j) + " -" + gap, x, y, "Bebas Neue", PayInfo::kTextSize);
        label.anchorX = label.anchorY = 0;
        label.setFillColor(1, 1, 0);
        label.id = "payLabel";
        // The amount starts at the label's middle, which the trailing spaces put past the dash; in a
        // face whose spaces are narrow it is kept a space clear of the dash all the same, so that
        // "x5 - 20" never reads as "x5 -20".
        const double full = label.width();
        label.setText("x" + std::to_string(j) + " -");
        const double start = std::max(full / 2, label.width() + PayInfo::kTextSize * 0.3);
        label.setText("x" + std::to_string(j) + " -" + gap);
        Text& amount =
            newText(g, number_format(*entry * bet, 0), x + start, y, amountFont, PayInfo::kTextSize);
        amount.anchorX = amount.anchorY = 0;
        // An amount in another face than its label's would sit on its own top edge, lower than the
        // label and into the next line: it is centred on the label's line instead.
        if (amountFont != label.font()) amount.y = y + (label.height() - amount.height()) / 2;
        amount.setFillColor(1, 1, 1);
        amount.id = "payAmount";
        y += PayInfo::kLinePitch;
    }
    return y;
}

Image& icon(Group& g, const std::string& folder, size_t id, double x, double y) {
    Image& pic = newImage(g, "machines/" + folder + "/images/reels/" + std::to_string(id) + ".png", x, y);
    // Displayed width 100 x 100 / the picture's own height: 100 for a picture 100 tall.
    if (pic.width() > 0 && pic.height() > 0) {
        const double s = PayInfo::kIconBox * PayInfo::kIconBox / pic.height() / pic.width();
        pic.xScale = pic.yScale = s;
    }
    pic.id = "payIcon" + std::to_string(id);
    return pic;
}

}  // namespace

// The background, the group, then the arrow to the other screen with its bottom-right corner 25 from
// the canvas's edges, and the close button.
void PayScreen::create(const SceneParams&) {
    Machine* machine = machineBelow(*this);
    const std::string folder = machine ? machine->folderName() : app_.machineName;
    app_.rt.events().emit(kAdListener, AdListenerEvent{"banner", "hide"});
    Group& g = view();
    Image& bg = newImage(g, "images/pay-screens/bg.jpg", kCanvasWidth / 2, kCanvasHeight / 2);
    swallowTouches(bg);
    Group& content = newGroup(g);
    content.id = look_.contentId;
    content_ = &content;
    Image& next = newImage(g, look_.arrow);
    next.anchorX = next.anchorY = 1;
    next.x = kCanvasWidth - 25, next.y = kCanvasHeight - 25;
    next.id = look_.arrowId;
    next.onTap([this](const TapEvent&) {
        launchOther();
        return true;
    });
    Group& close = screensui::closeButton(g, kCanvasWidth - 45, 45, 40, "ChunkFive Ex", 45, "payClose");
    close.onTap([this](const TapEvent&) {
        shut();
        return true;
    });
    screensui::closeOnBack(*this, app_.rt, [this] { shut(); });
    MachineFiles files(app_.rt.files(), folder, [this](const std::string& t) { app_.rt.toasts().show(t); });
    fill(content, folder, files);
}

void PayScreen::shut() {
    if (leaving_) return;
    leaving_ = true;
    manager().hideOverlay(*this, false);
    app_.rt.events().emit(kAdListener, AdListenerEvent{"banner", "show"});
}

void PayScreen::launchOther() {
    if (leaving_) return;
    leaving_ = true;
    manager().showOverlay(look_.other, {.isModal = true});
}

PayInfo::PayInfo(App& app)
    : PayScreen(app, {"images/arrows/next-button.png", "payNext", screens::kPaylines, "payTable"}) {}

Paylines::Paylines(App& app)
    : PayScreen(app, {"images/arrows/back-button.png", "payBack", screens::kPayInfo, "paylineDiagrams"}) {}

std::string PayInfo::rulesText(const std::string& text, const Json& machineData) {
    const Json& reels = jsonRecord(machineData, "reels");
    std::string out =
        str_replace("SCATTER_ICONS_NEEDED", numberText(jsonNumber(reels, "scatterIconsNeeded")), text);
    return str_replace("SCATTER_FREE_SPINS", numberText(jsonNumber(reels, "freeSpinsFromScatters")), out);
}

void PayInfo::fill(Group& g, const std::string& folder, MachineFiles& files) {
    const auto combos = files.winningCombos();
    if (!combos) return;
    const auto reels = files.reelData();
    if (!reels) return;
    const auto data = files.machineData();
    if (!data) return;
    const Json& winAmounts = jsonList(*combos, "winAmounts");
    const Json& icons = jsonList(*reels, "reelIcons");
    const double bet = app_.storeTable.betAmount();
    const Json& window = jsonRecord(*reels, "data");
    const double rows = jsonNumber(window, "totalReelsTall");
    const double rowHeight = rows >= 1 ? jsonNumber(window, "reelHeight") / rows : 0;
    // An icon's `special`: a text for a plain icon (also when the entry has none), a record otherwise.
    auto special = [&icons](size_t id) -> const Json& {
        static const Json kPlain = "";
        if (id < 1 || id > icons.size() || !icons[id - 1].is_object()) return kPlain;
        auto it = icons[id - 1].find("special");
        return it == icons[id - 1].end() ? kPlain : *it;
    };
    // Plain icons in three columns, each with its pay lines.
    for (size_t i = 1; i <= winAmounts.size(); ++i) {
        if (!special(i).is_string()) continue;
        const double column = static_cast<double>((i - 1) % kColumns),
                     row = static_cast<double>((i - 1) / kColumns);
        Image& pic = icon(g, folder, i, column * kColumnWidth, row * kRowPitch);
        // Edges from the picture's own size, but no taller than one row of the reels: an icon that
        // covers two rows there (the castle) would start its lines in the row above.
        const double h = rowHeight > 0 ? std::min(pic.height(), rowHeight) : pic.height();
        payLines(g, winAmounts[i - 1], bet, pic.x + pic.width() / 2 + 5, pic.y - h / 2 + 10, "        ",
                 "Bebas Neue");
    }
    // Special icons stacked upwards above the grid, each with its pay lines and its rules.
    int k = 0;
    for (size_t i = 1; i <= icons.size(); ++i) {
        const Json& s = special(i);
        if (!s.is_object()) continue;
        ++k;
        Image& pic = icon(g, folder, i, 0, -k * kSpecialPitch);
        const Json& pays = i <= winAmounts.size() ? winAmounts[i - 1] : Json();
        const double x = pic.x + pic.width() / 2 + 5;
        double y = payLines(g, pays, bet, x, pic.y - kIconBox / 2 + 10, "      ", "system");
        if (auto t = s.find("text"); t != s.end() && t->is_string()) {
            Text& rules =
                newText(g, rulesText(t->get<std::string>(), *data), x, y, "Bebas Neue", 26, kRulesWrap);
            rules.anchorX = rules.anchorY = 0;
            rules.setFillColor(1, 1, 1);
            rules.id = "payRules" + std::to_string(i);
        }
    }
    centre(g);
    // The centred table can bring a rules text up beside the close button: such a text wraps short
    // of the button instead of running under it.
    if (DisplayObject* close = view().findById("payClose")) {
        const Bounds x = close->contentBounds();
        for (size_t i = 0; i < g.numChildren(); ++i) {
            auto* rules = dynamic_cast<Text*>(&g.child(i));
            if (!rules || rules->id.rfind("payRules", 0) != 0) continue;
            const Bounds b = rules->contentBounds();
            if (b.yMin >= x.yMax || b.yMax <= x.yMin || b.xMax <= x.xMin - kRulesGap) continue;
            rules->setWrapWidth(std::max(1.0, rules->wrapWidth() - (b.xMax - (x.xMin - kRulesGap))));
        }
    }
}

void Paylines::fill(Group& g, const std::string&, MachineFiles& files) {
    const auto combos = files.winningCombos();
    if (!combos) return;
    const auto reels = files.reelData();
    if (!reels) return;
    // The lines, their colours, and the window of the reels.
    const Json& lines = jsonList(*combos, "paylines");
    const Json& colors = jsonList(*combos, "paylineColors");
    const int L = static_cast<int>(lines.size());
    const int C = static_cast<int>(jsonList(*reels, "reelData").size());
    const double rowsRead = jsonNumber(jsonRecord(*reels, "data"), "totalReelsTall");
    // A machine of no reels or rows has no window to draw.
    const int R = rowsRead >= 1 && rowsRead <= 100 ? static_cast<int>(rowsRead) : 0;
    if (C < 1 || R < 1 || C > 100) return;
    diagrams_ = (L + 1) / kPerDiagram;
    const double W = kDiagramWidth;
    const double S = std::floor(W / C);
    const double H = S * R;
    cell_ = S;
    auto centreOf = [&](int d, int reel, int row) {
        const double x0 = (d % kDiagramsPerRow) * (W + 48), y0 = std::floor(d / kDiagramsPerRow) * (H + 50);
        return Point{x0 + (reel - 1) * (S + 1), y0 + (row - 1) * (S + 1)};
    };
    // One diagram per two lines: the window's cells, then each line with its number.
    for (int d = 0; d < diagrams_; ++d) {
        Group& diagram = newGroup(g);
        diagram.id = "paylineDiagram" + std::to_string(d + 1);
        for (int row = 1; row <= R; ++row)
            for (int reel = 1; reel <= C; ++reel) {
                const Point c = centreOf(d, reel, row);
                Rect& cell = newRect(diagram, c.x, c.y, S, S);
                cell.setFillColor(0.83f, 0.83f, 0.85f);
            }
        // The numbers of the diagram's lines with where each line heads after its first cell.
        std::vector<std::pair<Text*, double>> numbers;
        for (int n = 2 * d + 1; n <= std::min(2 * d + 2, L); ++n) {
            const Json& positions = lines[static_cast<size_t>(n - 1)];
            if (!positions.is_array()) continue;
            const auto named = n - 1 < static_cast<int>(colors.size()) && colors[n - 1].is_string()
                                   ? newColor(colors[n - 1].get<std::string>())
                                   : std::nullopt;
            const ColorFractions colour = named.value_or(ColorFractions{1, 1, 1});
            std::vector<Point> points;
            for (const Json& p : positions) {
                if (!p.is_number_integer()) continue;
                const long long pos = p.get<long long>();
                if (pos < 1 || pos > static_cast<long long>(R) * C) continue;
                const int reel = static_cast<int>((pos - 1) % C) + 1,
                          row = static_cast<int>((pos - 1) / C) + 1;
                points.push_back(centreOf(d, reel, row));
            }
            if (points.empty()) continue;
            if (points.size() >= 2) {
                Line& line = newLine(diagram, points[0].x, points[0].y, points[1].x, points[1].y);
                for (size_t i = 2; i < points.size(); ++i) line.append(points[i].x, points[i].y);
                line.strokeWidth = kLineWidth;
                line.setStrokeColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                    static_cast<float>(colour[2]));
                line.id = "payline" + std::to_string(n);
            }
            Text& number = newText(diagram, std::to_string(n), points[0].x - S / 2 + 2, points[0].y, "system",
                                   kNumberSize);
            number.anchorX = 1;
            number.align = TextAlign::Right;
            number.setFillColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                static_cast<float>(colour[2]));
            number.id = "paylineNumber" + std::to_string(n);
            numbers.emplace_back(&number, points.size() >= 2 ? points[1].y : points[0].y);
        }
        // Two lines that start in the same cell would write their numbers over each other ("9" on
        // "10" reads "19"): part them just enough, the one whose line heads higher above.
        if (numbers.size() == 2) {
            const Bounds a = numbers[0].first->contentBounds(), b = numbers[1].first->contentBounds();
            const double overlap = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (overlap > 0 && std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin)) {
                const bool firstUp = numbers[0].second <= numbers[1].second;
                Text& up = *(firstUp ? numbers[0] : numbers[1]).first;
                Text& down = *(firstUp ? numbers[1] : numbers[0]).first;
                up.y -= overlap / 2;
                down.y += overlap / 2;
            }
        }
    }
    centre(g);
}

}  // namespace slots
