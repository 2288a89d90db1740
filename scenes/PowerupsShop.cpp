// The shop's view, bottom to top: the dim layer, the machine's panel, the list (a scroll view, one
// row per powerup, rows of alternating colours under their gold frames), the title plaque over the
// panel's top edge, the close button at the list's top edge. Every row costs a video, so each
// title carries the clapper badge right after its words.
// The grant is scheduled on the machine's scope, not the shop's: the shop is gone by the time it runs.
#include "scenes/PowerupsShop.h"

#include <algorithm>

#include "app/App.h"
#include "app/Events.h"
#include "engine/display/ScrollView.h"
#include "machine/Machine.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"
#include "utilities/ScreenArt.h"

namespace slots {

using namespace engine;

std::string PowerupsShop::iconPath(const std::string& image, const std::string& folder) {
    return str_replace("MACHINE_PATH", folder, image);
}

double PowerupsShop::lineWidth(Group& parent, const std::string& text, const std::string& font, double size) {
    // Measured as a line of its own (a wrapped text reports its wrap width), then dropped.
    Text& probe = newText(parent, text, 0, 0, font, size);
    const double w = probe.width();
    probe.removeSelf();
    return w;
}

void PowerupsShop::create(const SceneParams&) {
    Machine* machine = machineBelow(*this);
    static const std::vector<MachineDescription::Powerup> kNone;
    const auto& items = machine ? machine->description().powerUps : kNone;
    const std::string folder = machine ? machine->folderName() : "";
    if (items.empty()) app_.rt.toasts().show("No powerups found", 1000);
    Group& g = view();
    swallowTouches(popups::dimLayer(g, 0.6));
    // The list, the machine's panel centred behind it.
    newImage(g, "machines/" + folder + "/images/modalBG.png", kListX + kListWidth / 2,
             kListY + kListHeight / 2);
    ScrollViewOptions o;
    o.width = kListWidth, o.height = kListHeight;
    o.scrollHeight = static_cast<double>(items.size()) * kRowHeight;
    o.verticalScroll = true, o.horizontalScroll = false;
    ScrollView& list = newScrollView(g, app_.rt.frames(), kListX, kListY, o);
    list.id = "powerupsList";
    // The title, on its plaque above the list.
    screenart::titlePlaque(g, "POWER UPS", kCanvasWidth / 2, kTitleY, "powerupsPlaque", kTitleScale);
    // On the list's top edge, moved in from its corner (as in the settings) to clear the top
    // bar's menu button.
    Group& closeButton = newGroup(g);
    closeButton.x = kCloseX, closeButton.y = kListY;
    closeButton.id = "powerupsClose";
    Circle& disc = newCircle(closeButton, 0, 0, 40);
    disc.fill = Paint::radial({1, 0.42f, 0.36f, 1}, {0.72f, 0.06f, 0.06f, 1});
    disc.strokeWidth = 2;
    disc.setStrokeColor(1, 0.86f, 0.8f, 0.9f);
    Text& x = newText(closeButton, "X", 0, 2, app_.fonts[0], 45);
    x.setFillColor(1, 1, 1);
    screensui::closeOnBack(*this, app_.rt, [this] { close(); });
    closeButton.onTap([this](const TapEvent&) {
        close();
        return true;
    });
    // The rows.
    Group& content = list.content();
    const double rowWidth = kListWidth - 16;
    for (size_t k = 0; k < items.size(); ++k) {
        const auto& item = items[k];
        const double top = static_cast<double>(k) * kRowHeight + 8;
        const double middle = top + kRowHeight / 2;
        Rect& row = popups::listRowBand(content, kListWidth / 2, middle, rowWidth, kRowHeight, k);
        row.id = "powerupRow" + std::to_string(k + 1);
        screenart::rowFrame(content, kListWidth / 2, middle, rowWidth, kRowHeight);
        const std::optional<PowerupKind> kind = item.kind;
        const double amount = item.timeToRun;
        row.onTap([this, kind, amount](const TapEvent&) {
            rowItemTapped(kind, amount);
            return true;
        });
        const double rowLeft = kListWidth / 2 - rowWidth / 2;
        Image& icon = newImage(content, iconPath(item.image, folder), rowLeft + 25, middle);
        icon.anchorX = 0;
        if (icon.width() > 0) icon.xScale = icon.yScale = 140 / icon.width();
        const double textX = rowLeft + 25 + 140 + 10;
        // Wrapped at 450, or where the row ends when it leaves less: the list clips what runs past it.
        const double wrap = std::min(450.0, rowLeft + rowWidth - 12 - textX);
        // The title leaves room for the video badge after it: a title too long for both wraps first.
        const double badgeRoom = kBadgeGap + screenart::kVideoBadgeSize;
        const double titleWrap = std::max(1.0, wrap - badgeRoom);
        Text& title = newText(content, item.title, textX, middle - kRowHeight / 4, "system", 30, titleWrap);
        title.anchorX = 0;
        title.setFillColor(1, 0.93f, 0.6f);
        title.id = "powerupTitle" + std::to_string(k + 1);
        const double words = std::min(titleWrap, lineWidth(content, item.title, "system", 30));
        // A little above the title's line, so it ends short of the description 20 below it.
        screenart::videoBadge(content, textX + words + badgeRoom - screenart::kVideoBadgeSize / 2,
                              title.y + 20 - 1 - screenart::kVideoBadgeSize / 2,
                              "powerupVideo" + std::to_string(k + 1));
        Text& description = newText(content, item.description, textX, title.y + 20, "system", 25, wrap);
        description.anchorX = 0, description.anchorY = 0;
        description.setFillColor(0.82f, 0.82f, 0.86f);
        description.id = "powerupDescription" + std::to_string(k + 1);
    }
}

void PowerupsShop::rowItemTapped(std::optional<PowerupKind> kind, double timeToRun) {
    if (closing_) return;
    app_.rt.events().emit(kAdListener, AdListenerEvent{"video", "show"});
    // Given now, so the machine locks at once; it runs when the advert's second has passed.
    // A row of a kind the game does not know still plays its video and closes, and grants nothing.
    if (auto* machine = dynamic_cast<Machine*>(parentScene()); machine && kind)
        machine->runPowerupItem(*kind, timeToRun, kGrantAfterMs);
    close();
}

void PowerupsShop::close() {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, false);
}

}  // namespace slots
