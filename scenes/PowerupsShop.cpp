// The shop's view, bottom to top: the dim layer, the machine's panel, the list (a scroll view, one
// row per powerup, rows of alternating colours), the close button on the list's top-right corner.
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

namespace slots {

using namespace engine;

std::string PowerupsShop::iconPath(const std::string& image, const std::string& folder) {
    return str_replace("MACHINE_PATH", folder, image);
}

void PowerupsShop::create(const SceneParams&) {
    Machine* machine = popups::machineBelow(*this);
    static const std::vector<MachineDescription::Powerup> kNone;
    const auto& items = machine ? machine->description().powerUps : kNone;
    const std::string folder = machine ? machine->folderName() : "";
    // 1.
    if (items.empty()) app_.rt.toasts().show("No powerups found", 1000);
    Group& g = view();
    // 2.
    popups::dimLayer(g, 0.6).onTap([](const TapEvent&) { return true; });
    // 3. The list, the machine's panel centred behind it.
    newImage(g, "machines/" + folder + "/images/modalBG.png", kListX + kListWidth / 2,
             kListY + kListHeight / 2);
    ScrollViewOptions o;
    o.width = kListWidth, o.height = kListHeight;
    o.scrollHeight = static_cast<double>(items.size()) * kRowHeight;
    o.verticalScroll = true, o.horizontalScroll = false;
    ScrollView& list = newScrollView(g, app_.rt.frames(), kListX, kListY, o);
    list.id = "powerupsList";
    // 4.
    Group& closeButton = newGroup(g);
    closeButton.x = kListX + kListWidth, closeButton.y = kListY;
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
    // 5. The rows.
    Group& content = list.content();
    const double rowWidth = kListWidth - 16;
    for (size_t k = 0; k < items.size(); ++k) {
        const auto& item = items[k];
        const double top = static_cast<double>(k) * kRowHeight + 8;
        const double middle = top + kRowHeight / 2;
        Rect& row = popups::listRowBand(content, kListWidth / 2, middle, rowWidth, kRowHeight, k);
        row.id = "powerupRow" + std::to_string(k + 1);
        const std::string name = item.name;
        const double amount = item.timeToRun;
        row.onTap([this, name, amount](const TapEvent&) {
            rowItemTapped(name, amount);
            return true;
        });
        const double rowLeft = kListWidth / 2 - rowWidth / 2;
        Image& icon = newImage(content, iconPath(item.image, folder), rowLeft + 25, middle);
        icon.anchorX = 0;
        if (icon.width() > 0) icon.xScale = icon.yScale = 140 / icon.width();
        const double textX = rowLeft + 25 + 140 + 10;
        // Wrapped at 450, or where the row ends when it leaves less: the list clips what runs past it.
        const double wrap = std::min(450.0, rowLeft + rowWidth - 12 - textX);
        Text& title = newText(content, item.title, textX, middle - kRowHeight / 4, "system", 30, wrap);
        title.anchorX = 0;
        title.setFillColor(1, 0.93f, 0.6f);
        Text& description = newText(content, item.description, textX, title.y + 20, "system", 25, wrap);
        description.anchorX = 0, description.anchorY = 0;
        description.setFillColor(0.82f, 0.82f, 0.86f);
    }
}

void PowerupsShop::rowItemTapped(const std::string& name, double timeToRun) {
    if (closing_) return;
    app_.rt.events().emit(kAdListener, AdListenerEvent{"video", "show"});
    // Given now, so the machine locks at once; it runs when the advert's second has passed.
    if (auto* machine = dynamic_cast<Machine*>(parentScene())) machine->runPowerupItem(name, timeToRun, kGrantAfterMs);
    close();
}

void PowerupsShop::close() {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, false);
}

}  // namespace slots
