// The registry of the announcement overlays and the few pieces they share. Each overlay is built
// afresh when it opens (the factory makes a new screen object) and holds only a reference to the
// app; the machine beneath is found through the parent scene at the moment it is needed, so a test
// or a build without a machine simply gets no call.
#include "scenes/Popups.h"

#include <memory>

#include "app/App.h"
#include "engine/display/Display.h"
#include "machine/Machine.h"
#include "scenes/CoinExplode.h"
#include "scenes/FiveInRowPopup.h"
#include "scenes/FreeSpinsPopup.h"

namespace slots {

void registerPopups(engine::SceneManager& scenes, App& app) {
    scenes.registerScene("scenes.freespins", [&app] { return std::make_unique<FreeSpinsPopup>(app); });
    scenes.registerScene("scenes.fiveinrow", [&app] { return std::make_unique<FiveInRowPopup>(app); });
    scenes.registerScene("scenes.coinexplode2", [&app] { return std::make_unique<CoinExplode>(app); });
}

namespace popups {

engine::Rect& dimLayer(engine::Group& parent, double opacity) {
    engine::Rect& r =
        engine::newRect(parent, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    r.setFillColor(0, 0, 0);
    r.alpha = opacity;
    return r;
}

engine::Group& burst(engine::Group& parent, const std::string&, const std::string&, double scale,
                     double opacity) {
    engine::Group& g = engine::newGroup(parent);
    g.x = kCanvasWidth / 2, g.y = kCanvasHeight / 2;
    g.xScale = g.yScale = scale;
    g.alpha = opacity;
    return g;
}

Machine* machineBelow(const engine::Scene& overlay) {
    return dynamic_cast<Machine*>(overlay.parentScene());
}

}  // namespace popups
}  // namespace slots
