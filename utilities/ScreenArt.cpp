// The screens' shared pieces. Each is a picture from images/screens/ with the game's own lettering
// on it; the lettering is two texts, a dark one a little lower as its shadow and the gold one over it.
#include "utilities/ScreenArt.h"

#include <algorithm>

namespace slots::screenart {

using namespace engine;

namespace {

const Color kGoldTop{1, 0.97f, 0.78f, 1}, kGoldBottom{1, 0.72f, 0.16f, 1};
const Color kShadow{0.16f, 0.02f, 0.16f, 0.85f};

// Gold lettering with its shadow centred at (x, y), no wider than `room` (smaller when it would be).
Text& lettering(Group& g, const std::string& text, double x, double y, const char* font, double size, double room,
                double drop) {
    Text& shadow = newText(g, text, x, y + drop, font, size);
    shadow.fill = Paint::solid(kShadow);
    Text& t = newText(g, text, x, y, font, size);
    t.fill = Paint::vertical(kGoldTop, kGoldBottom);
    t.emboss = true;
    t.embossHighlight = {1, 1, 1, 0.35f};
    t.embossShadow = {0.3f, 0.1f, 0, 0.5f};
    if (t.width() > room && t.width() > 0) {
        const double k = room / t.width();
        for (Text* each : {&shadow, &t}) each->xScale = each->yScale = k;
    }
    return t;
}

}  // namespace

Group& titlePlaque(Group& parent, const std::string& title, double x, double y, const std::string& id,
                   double scale) {
    Group& g = newGroup(parent);
    g.x = x, g.y = y;
    g.xScale = g.yScale = scale;
    g.id = id;
    newImage(g, std::string(kDir) + "plaque.png", 0, 0);
    // The plate's middle is 268 wide; the letters sit a touch above its centre, on the dark well.
    Text& t = lettering(g, title, 0, -3, kTitleFont, 32, 250, 3);
    t.id = id + "Text";
    return g;
}

Image& rowFrame(Group& parent, double x, double y, double w, double h) {
    Image& frame = newImageRect(parent, std::string(kDir) + "row.png", w, h);
    frame.x = x, frame.y = y;
    return frame;
}

Image& videoBadge(Group& parent, double x, double y, const std::string& id) {
    Image& badge = newImage(parent, std::string(kDir) + "video-badge.png", x, y);
    badge.id = id;
    return badge;
}

std::string pageCountText(int page, int pages) {
    return std::to_string(page) + " / " + std::to_string(pages);
}

Text& pageCount(Group& parent, int page, int pages, double x, double y, const std::string& id) {
    newImage(parent, std::string(kDir) + "page-pill.png", x, y);
    Text& t = lettering(parent, pageCountText(page, pages), x, y - 1, "system-bold", 24, kPagePillWidth - 30, 2);
    t.id = id;
    return t;
}

Text& caption(Group& parent, const std::string& text, double x, double y, double size) {
    Text& shadow = newText(parent, text, x, y + 2, "system-bold", size);
    shadow.anchorX = 0;
    shadow.fill = Paint::solid(kShadow);
    Text& t = newText(parent, text, x, y, "system-bold", size);
    t.anchorX = 0;
    t.fill = Paint::vertical(kGoldTop, {1, 0.85f, 0.45f, 1});
    return t;
}

}  // namespace slots::screenart
