/*
 * Builds three ready-made pieces of a screen: a dimming rectangle, a particle emitter and a list
 * row's background. Each function creates its object under the parent group it is given, sets its
 * look and returns it, so the caller can adjust it further; no state is kept here between calls.
 */
#include "utilities/PopupKit.h"

#include "engine/display/Display.h"
#include "engine/particles/EmitterTicks.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/runtime/Runtime.h"
#include "utilities/Log.h"

namespace slots::popups {

engine::Rect& dimLayer(engine::Group& parent, double opacity) {
    engine::Rect& r =
        engine::newRect(parent, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    r.setFillColor(0, 0, 0);
    r.alpha = opacity;
    return r;
}

engine::DisplayObject* burst(engine::Runtime& rt, GameLog* errors, engine::Group& parent,
                             const std::string& description, const std::string& texture, double scale,
                             double opacity) {
    // Read once for the whole game: every screen that bursts the same description shares it.
    const engine::ParticleDescriptionResult& loaded = rt.assets().particleDescription(description, texture);
    // Returning before newEmitter means no emitter joins the parent, and the caller must check for
    // null.
    if (!loaded) {
        if (errors) errors->line(loaded.error);
        return nullptr;
    }
    engine::ParticleEmitter& e = engine::newEmitter(parent, *loaded.description, rt.cosmeticRandom(),
                                                    rt.frames(), kCanvasWidth / 2, kCanvasHeight / 2);
    e.xScale = e.yScale = scale;
    e.alpha = opacity;
    return &e;
}

engine::Rect& listRowBand(engine::Group& parent, double x, double y, double w, double h, size_t index) {
    engine::Rect& band = engine::newRect(parent, x, y, w, h);
    // index counts from 0: 0 is the first row and gets the grey, 1 the second and gets the brown.
    if (index % 2 == 0)
        band.setFillColor(0.2f, 0.2f, 0.22f);
    else
        band.setFillColor(0.3f, 0.18f, 0.1f);
    band.alpha = 0.5;
    return band;
}

}  // namespace slots::popups
