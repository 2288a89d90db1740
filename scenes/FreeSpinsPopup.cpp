// The free-spin popup's view, bottom to top: the dim layer, the starburst, the panel and the count
// as one picture per digit, created from the rightmost digit leftwards. The count itself is already
// in the player store when the popup opens (the machine added it), so nothing here touches the
// store. The close timer starts when the popup is fully shown and belongs to the popup's scope, so a
// popup hidden some other way never closes whatever overlay comes next.
#include "scenes/FreeSpinsPopup.h"

#include <cmath>

#include "app/App.h"
#include "engine/display/Display.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

std::string FreeSpinsPopup::countText(const SceneParams& params) {
    const auto* p = params.as<FreeSpinsParams>();
    // A count the player could never be given shows no digits rather than nonsense.
    if (!p || p->count < 0) return "";
    return numberText(p->count);
}

void FreeSpinsPopup::create(const SceneParams& params) {
    Group& g = view();
    popups::dimLayer(g, 0.5);
    app_.burst(g, "images/particles/starburst.json",
                  "images/particles/starburst.png", 1.2, 0.5);
    newImage(g, "images/free-spins/free-spins-bg.png", kPanelX, kPanelY);

    const std::string digits = countText(params);
    for (size_t k = 0; k < digits.size(); ++k) {
        const char d = digits[digits.size() - 1 - k];
        Image& img = newImage(g, std::string("images/free-spins/") + d + ".png", kLastDigitX - kDigitStep * k,
                              kPanelY - kDigitTopAbovePanel);
        img.anchorY = 0;  // placed by its top edge
    }
}

void FreeSpinsPopup::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Did) return;
    app_.rt.after(scope(), kShownMs, [this](const TimerEvent&) { manager().hideOverlay(*this, true); });
}

void FreeSpinsPopup::hide(ScenePhase phase) {
    if (phase != ScenePhase::Did) return;
    if (Machine* machine = machineBelow(*this)) {
        machine->runPayout(0);
        machine->changeToFreespinBG();
    }
}

}  // namespace slots
