// The registry of the announcement overlays and the few pieces they share. Each overlay is built
// afresh when it opens (the factory makes a new screen object) and holds only a reference to the
// app; the machine beneath is found through the parent scene at the moment it is needed, so a test
// or a build without a machine simply gets no call.
#include "scenes/Popups.h"
#include "app/Screens.h"

#include <memory>

#include "app/App.h"
#include "engine/display/Display.h"
#include "engine/particles/EmitterTicks.h"
#include "engine/particles/ParticleDescription.h"
#include "machine/Machine.h"
#include "scenes/CoinExplode.h"
#include "scenes/FiveInRowPopup.h"
#include "scenes/FreeSpinsPopup.h"
#include "scenes/GiftPopup.h"
#include "scenes/LevelUpPopup.h"
#include "scenes/PowerupsShop.h"

namespace slots {

void registerPopups(engine::SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kFreeSpins, [&app] { return std::make_unique<FreeSpinsPopup>(app); });
    scenes.registerScene(screens::kFiveInRow, [&app] { return std::make_unique<FiveInRowPopup>(app); });
    scenes.registerScene(screens::kCoinExplode, [&app] { return std::make_unique<CoinExplode>(app); });
    scenes.registerScene(screens::kLevelUp, [&app] { return std::make_unique<LevelUpPopup>(app); });
    scenes.registerScene(screens::kGiftPopup, [&app] { return std::make_unique<GiftPopup>(app); });
    scenes.registerScene(screens::kPowerups, [&app] { return std::make_unique<PowerupsShop>(app); });
}

namespace popups {

engine::Rect& dimLayer(engine::Group& parent, double opacity) {
    engine::Rect& r =
        engine::newRect(parent, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    r.setFillColor(0, 0, 0);
    r.alpha = opacity;
    return r;
}

engine::DisplayObject* burst(App& app, engine::Group& parent, const std::string& description,
                             const std::string& texture, double scale, double opacity) {
    // Read once for the whole game: every popup that bursts the same description shares it.
    const engine::ParticleDescriptionResult& loaded =
        app.rt.assets().particleDescription(description, texture);
    if (!loaded) {
        if (app.isDebug) app.log.line(loaded.error);
        return nullptr;
    }
    engine::ParticleEmitter& e = engine::newEmitter(parent, *loaded.description, app.rt.cosmeticRandom(),
                                                    app.rt.frames(), kCanvasWidth / 2, kCanvasHeight / 2);
    e.xScale = e.yScale = scale;
    e.alpha = opacity;
    return &e;
}

engine::Rect& listRowBand(engine::Group& parent, double x, double y, double w, double h, size_t index) {
    engine::Rect& band = engine::newRect(parent, x, y, w, h);
    if (index % 2 == 0)
        band.setFillColor(0.2f, 0.2f, 0.22f);
    else
        band.setFillColor(0.3f, 0.18f, 0.1f);
    band.alpha = 0.5;
    return band;
}

Machine* machineBelow(const engine::Scene& overlay) {
    return dynamic_cast<Machine*>(overlay.parentScene());
}

}  // namespace popups
}  // namespace slots
