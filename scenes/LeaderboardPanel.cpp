// The leaderboard panel. Layout, top down, all measured from the panel (LeaderboardLayout): the dark
// layer over the canvas; the panel (the machine's violet in a gold rim, its picture carrying the
// header's magenta band and the gold strip); the header (H tall: the board's title with its
// chooser triangle on the left, the close button on the right); a 5-unit strip; the rank box when the
// player's rank lies outside the list (above 30); then the scroll view with one row per entry, rows R
// tall and G apart, the player's own row light green. The chooser opens over the panel from the
// title.
//
// Entries come from outside: a field of the wrong kind shows as empty (a name "No Name", a score 0),
// an avatar id that is not a plain id (or names no picture we ship) shows the first avatar.
#include "scenes/LeaderboardPanel.h"

#include <cmath>

#include "app/App.h"
#include "app/Events.h"
#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/display/ScrollView.h"
#include "utilities/Format.h"
#include "utilities/JsonFiles.h"
#include "utilities/ScreenArt.h"
#include "utilities/Sha256.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;

namespace {

const Color kMidGrey{0.45f, 0.47f, 0.50f, 1};
const Color kText{0.22f, 0.08f, 0.32f, 1};
const Color kOwnRow{0.74f, 0.93f, 0.72f, 1};
const Color kTitle{0.96f, 0.96f, 0.97f, 1};
const Color kGold{1, 0.85f, 0.4f, 1};
const Color kGoldTop{1, 0.97f, 0.78f, 1}, kGoldBottom{1, 0.72f, 0.16f, 1};
const Color kViolet{0.36f, 0.1f, 0.62f, 1}, kDeepViolet{0.16f, 0.04f, 0.33f, 1};

const char* kTitleFont =
    "Bebas Neue";  // the game's condensed display face: titles fit the chooser's half width

// The first three places sit on a gold, a silver and a bronze disc.
const Paint kMedals[] = {Paint::radial({1, 0.93f, 0.55f, 1}, {0.88f, 0.62f, 0.10f, 1}),
                         Paint::radial({0.96f, 0.97f, 0.99f, 1}, {0.62f, 0.65f, 0.70f, 1}),
                         Paint::radial({0.98f, 0.78f, 0.58f, 1}, {0.70f, 0.42f, 0.20f, 1})};

bool plainId(const std::string& id) {
    if (id.empty() || id.size() > 40) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::string textOf(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return numberText(it->get<double>());
    return {};
}

double scoreOf(const Json& entry) {
    const auto it = entry.find("score");
    if (it == entry.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string t = it->get<std::string>();
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (!t.empty() && end == t.c_str() + t.size() && std::isfinite(v)) return v;
    }
    return 0;
}

Text& label(Group& parent, const std::string& text, double x, double y, const char* font, double size,
            Color c) {
    Text& t = newText(parent, text, x, y, font, size);
    t.fill = Paint::solid(c);
    return t;
}

}  // namespace

LeaderboardLayout LeaderboardLayout::forCanvas(double canvasW, double canvasH) {
    LeaderboardLayout l;
    l.canvasW = canvasW, l.canvasH = canvasH;
    l.panelW = 0.85 * canvasW;
    l.panelH = 0.85 * canvasH;
    l.left = (canvasW - l.panelW) / 2;
    l.top = 0.03 * canvasH;
    l.H = std::ceil(0.07 * l.panelH);
    l.R = 1.5 * l.H;
    l.G = std::ceil(0.10 * l.R);
    return l;
}

LeaderboardPanel::LeaderboardPanel(App& app)
    : app_(app), layout_(LeaderboardLayout::forCanvas(kCanvasWidth, kCanvasHeight)) {}

LeaderboardPanel::~LeaderboardPanel() {
    remove();
}

void LeaderboardPanel::remove() {
    backKey_.reset();
    if (root_) root_->removeSelf();
    root_.reset();
    chooser_.reset();
    rows_ = 0;
}

void LeaderboardPanel::show(const std::string& board, const Json* data) {
    remove();
    board_ = board;
    const LeaderboardLayout& L = layout_;
    const double right = L.left + L.panelW;
    Group& root = newGroup(app_.rt.systemLayer());
    root.id = "leaderboard";
    root.blocksTouchesBelow = true;
    root_ = &root;
    // The panel goes under the toasts and the native alert, which keep to the front of this layer.
    root.toBack();

    Rect& dim = newRect(root, L.canvasW / 2, L.canvasH / 2, L.canvasW, L.canvasH);
    dim.id = "leaderboardDim";
    dim.setFillColor(0, 0, 0, 0.7f);
    swallowTouches(dim, [this] { close(); });

    // A soft shadow lifts the panel off the dimmed game.
    RoundedRect& shadow =
        newRoundedRect(root, L.canvasW / 2, L.top + L.panelH / 2 + 6, L.panelW + 8, L.panelH + 8, 14);
    shadow.setFillColor(0, 0, 0, 0.35f);
    RoundedRect& panel = newRoundedRect(root, L.canvasW / 2, L.top + L.panelH / 2, L.panelW, L.panelH, 10);
    panel.id = "leaderboardPanel";
    panel.fill = Paint::vertical(kViolet, kDeepViolet);
    swallowTouches(panel);
    // The picture is drawn for the header and strip of the 720 x 1280 canvas; it is stretched to the
    // panel, so it still frames it on another canvas.
    Image& art = newImageRect(root, std::string(screenart::kDir) + "leaderboard-panel.png", L.panelW, L.panelH);
    art.x = L.canvasW / 2, art.y = L.top + L.panelH / 2;

    Group& chooserButton = newGroup(root);
    chooserButton.id = "leaderboardBoards";
    Text& titleShadow = label(chooserButton, boardTitle(board), L.left + 10, L.top + L.H / 2 + 4, kTitleFont,
                              0.6 * L.H, {0.2f, 0.0f, 0.16f, 0.8f});
    titleShadow.anchorX = 0;
    Text& title = label(chooserButton, boardTitle(board), L.left + 10, L.top + L.H / 2 + 2, kTitleFont,
                        0.6 * L.H, kTitle);
    title.fill = Paint::vertical(kGoldTop, kGoldBottom);
    title.id = "leaderboardTitle";
    title.anchorX = 0;
    // The triangle, pointing down: rows of a line, each narrower than the one above.
    const double side = 0.2 * L.H, triH = side * std::sqrt(3.0) / 2;
    const double triLeft = L.left + 10 + title.width() + 0.2 * L.H, triTop = L.top + L.H / 2 - triH / 2 + 2;
    Group& triangle = newGroup(chooserButton);
    for (double dy = 0.5; dy < triH; dy += 1) {
        const double half = side / 2 * (1 - dy / triH);
        Line& row =
            newLine(triangle, triLeft + side / 2 - half, triTop + dy, triLeft + side / 2 + half, triTop + dy);
        row.strokeWidth = 1.2;
        row.setStrokeColor(kGold.r, kGold.g, kGold.b);
    }
    const double triX = triLeft, tri = side;
    // The whole title and its triangle answer the tap, not only the letters.
    const double hitW = triX + tri + 10 - L.left;
    Rect& hit = newRect(chooserButton, L.left + hitW / 2, L.top + L.H / 2, hitW, L.H);
    hit.fill = Paint::none();
    hit.isHitTestable = true;
    chooserButton.onTap([this](const TapEvent&) {
        toggleChooser();
        return true;
    });

    const double closeW = 0.1 * L.panelW, closeH = 0.75 * L.H;
    Group& closeButton = newGroup(root);
    closeButton.id = "leaderboardClose";
    RoundedRect& closeBox =
        newRoundedRect(closeButton, right - 10 - closeW / 2, L.top + L.H / 2, closeW, closeH, 8);
    // Red with a light rim and a white X, as the close buttons of the other screens.
    closeBox.fill = Paint::vertical({0.95f, 0.3f, 0.26f, 1}, {0.55f, 0.04f, 0.04f, 1});
    closeBox.strokeWidth = 2;
    closeBox.setStrokeColor(1, 0.86f, 0.8f, 0.9f);
    label(closeButton, "X", closeBox.x, closeBox.y, "system-bold", 0.5 * L.H, {1, 1, 1, 1}).align =
        TextAlign::Center;
    closeButton.onTap([this](const TapEvent&) {
        close();
        return true;
    });
    backKey_ = app_.rt.addKeyListener([this](const std::string& key) {
        if (key != "back") return false;
        close();
        return true;
    });

    Rect& strip = newRect(root, L.canvasW / 2, L.top + L.H + 2.5, L.panelW, 5);
    strip.fill = Paint::vertical({1, 0.9f, 0.5f, 1}, {0.79f, 0.54f, 0.07f, 1});

    const double rank = app_.storeTable.get(store::currentRank);
    double listTop = L.top + L.H + 5;
    double listHeight = L.panelH - L.H - 5;
    if (rank > kLeaderboardRankThreshold) {
        const double boxTop = listTop + L.G;
        Group& box = newGroup(root);
        box.id = "leaderboardRank";
        RoundedRect& frame = newRoundedRect(box, L.canvasW / 2, boxTop + L.H / 2, 0.95 * L.panelW, L.H, 8);
        frame.fill = Paint::vertical({1, 0.97f, 0.86f, 1}, {0.99f, 0.89f, 0.62f, 1});
        frame.strokeWidth = 2;
        frame.setStrokeColor(0.85f, 0.66f, 0.25f, 1);
        Text& t = label(box, "CURRENT RANK: " + comma_value(rank), L.canvasW / 2, boxTop + L.H / 2,
                        "system-bold", 0.4 * L.H, {0, 0, 0, 1});
        t.id = "leaderboardRankText";
        t.align = TextAlign::Center;
        listTop = boxTop + L.H + L.G;
        listHeight = L.panelH - L.H - 5 - L.H - 2 * L.G;
    }

    ScrollViewOptions o;
    o.width = L.panelW;
    o.height = listHeight;
    ScrollView& list = newScrollView(root, app_.rt.frames(), L.left, listTop, o);
    list.id = "leaderboardList";
    const Json* entries = nullptr;
    if (data && data->is_object())
        if (auto it = data->find("leaderboardData"); it != data->end() && it->is_array()) entries = &*it;
    size_t position = 0;
    if (entries)
        for (const Json& entry : *entries) {
            if (position == kMaxRows) break;
            if (!entry.is_object()) continue;
            addRow(list.content(), entry, ++position, L.panelW);
        }
    rows_ = position;
    list.setScrollHeight(static_cast<double>(position) * (L.R + L.G) + L.G);
}

void LeaderboardPanel::addRow(Group& column, const Json& entry, size_t position, double width) {
    const LeaderboardLayout& L = layout_;
    const double rowW = 0.95 * width, R = L.R;
    const double rowLeft = (width - rowW) / 2;
    const double rowTop = static_cast<double>(position - 1) * (R + L.G) + L.G;
    Group& row = newGroup(column);
    row.id = "leaderboardRow" + std::to_string(position);

    Rect& shadow = newRect(row, width / 2, rowTop + R + 0.02 * R, rowW - 6, 0.08 * R);
    shadow.fill = Paint::vertical({0.35f, 0.36f, 0.40f, 0.55f}, {0.35f, 0.36f, 0.40f, 0});
    RoundedRect& card = newRoundedRect(row, width / 2, rowTop + R / 2, rowW, R, 5);
    // Our server names players by the SHA-256 of their device id (the id is their credential); an
    // older server sends the id itself.
    const std::string listed = textOf(entry, "deviceID");
    const std::string mine = app_.storeTable.get(store::deviceID);
    const bool own = listed == mine || listed == sha256Hex(mine);
    // Cream cards in a thin gold line; the player's own in light green.
    card.fill = own ? Paint::vertical(kOwnRow, {0.58f, 0.84f, 0.56f, 1}) : Paint::vertical({1, 1, 1, 1}, {1, 0.95f, 0.84f, 1});
    card.strokeWidth = 2;
    card.setStrokeColor(0.86f, 0.64f, 0.2f, 1);
    card.id = own ? "leaderboardOwnRow" : "";

    std::string avatar = textOf(entry, "avatar");
    if (!plainId(avatar)) avatar = "0";
    Image* picture = &newImage(row, "images/myprofile/avatars/" + avatar + ".png");
    if (picture->width() <= 0) {
        picture->removeSelf();
        picture = &newImage(row, "images/myprofile/avatars/0.png");
    }
    picture->anchorX = 0, picture->anchorY = 0;
    picture->x = rowLeft, picture->y = rowTop;
    fitImage(*picture, R, R, true);

    const double textX = rowLeft + R + 0.02 * rowW;
    std::string name = textOf(entry, "username");
    if (name.empty()) name = "No Name";
    Text& nameText = label(row, name, textX, rowTop + 0.35 * R, "system-bold", 0.18 * R, kText);
    nameText.setWrapWidth(0.6 * rowW);
    nameText.anchorX = 0;
    Text& score =
        label(row, comma_value(scoreOf(entry)), textX, rowTop + 0.65 * R, "system-bold", 0.18 * R, kMidGrey);
    score.anchorX = 0;
    Text& place = label(row, std::to_string(position), rowLeft + rowW - 0.02 * rowW, rowTop + R / 2,
                        "system-bold", 0.25 * R, kText);
    place.anchorX = 1;
    place.align = TextAlign::Right;
    if (position <= 3) {
        Circle& medal = newCircle(row, place.x - place.width() / 2, place.y, 0.16 * R);
        medal.fill = kMedals[position - 1];
        medal.strokeWidth = 2;
        medal.setStrokeColor(1, 1, 1, 0.9f);
        place.toFront();
    }
}

void LeaderboardPanel::toggleChooser() {
    if (chooser_) {
        chooser_->removeSelf();
        chooser_.reset();
        return;
    }
    if (!root_) return;
    const LeaderboardLayout& L = layout_;
    Group& chooser = newGroup(*root_);
    chooser.id = "leaderboardChooser";
    chooser_ = &chooser;
    int k = 0;
    for (const char* board : kLeaderboards) {
        ++k;
        const double itemTop = L.top + 4 + k * L.H;
        Group& item = newGroup(chooser);
        item.id = std::string("leaderboardChoice-") + board;
        Rect& box = newRect(item, L.left + L.panelW / 4, itemTop + L.H / 2, L.panelW / 2, L.H);
        box.fill = Paint::vertical(kViolet, kDeepViolet);
        box.strokeWidth = 2;
        box.setStrokeColor(0.08f, 0.01f, 0.16f, 1);
        Text& t = label(item, boardTitle(board), L.left + 10, itemTop + L.H / 2, kTitleFont, 0.5 * L.H,
                        board == board_ ? kGold : kTitle);
        t.anchorX = 0;
        const std::string chosen = board;
        item.onTap([this, chosen](const TapEvent&) {
            if (chooser_) chooser_->removeSelf();
            chooser_.reset();
            app_.networkcalls->showLeaderboards(chosen, false);
            return true;
        });
    }
}

void LeaderboardPanel::close() {
    if (!root_) return;
    remove();
    app_.rt.events().emit(kAdListener, AdListenerEvent{"inter", "show"});
}

}  // namespace slots
