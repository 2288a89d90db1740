// The five-in-a-row popup's view, bottom to top: the dim layer, the dollar burst, a lighter second
// dim that softens the burst, and the panel. The close timer starts when the popup is fully shown and
// belongs to its scope, so a popup hidden some other way never closes whatever overlay comes next.
#include "scenes/FiveInRowPopup.h"

#include "app/App.h"
#include "engine/display/Display.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"

namespace slots {

using namespace engine;

void FiveInRowPopup::create(const SceneParams&) {
    Group& g = view();
    popups::dimLayer(g, 0.5);
    app_.burst(g, "images/particles/dollar-particle.json",
                  "images/particles/dollar-particle.png", 1.2, 1);
    popups::dimLayer(g, 0.2);
    newImage(g, "images/fiveofakind.png", popups::kCanvasWidth / 2, kPanelY);
}

void FiveInRowPopup::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Did) return;
    app_.rt.after(scope(), kShownMs, [this](const TimerEvent&) { manager().hideOverlay(*this, true); });
}

void FiveInRowPopup::hide(ScenePhase phase) {
    if (phase != ScenePhase::Did) return;
    if (Machine* machine = machineBelow(*this)) machine->runPayout(0);
}

}  // namespace slots
