// The menu's view, bottom to top: a see-through layer over the whole canvas (a tap on it closes the
// menu; every touch in the overlay reaches it for the drag, since nothing above takes touches), and
// the panel: its background (which stops taps) with the violet, gold-edged picture over it, the
// speckles, the header with the avatar and name, the items on their plates, and the device's
// identifier and version. The panel is one group whose x is its left
// edge; sliding and dragging move only that.
#include "scenes/Menu.h"

#include <algorithm>
#include <cstdint>

#include "app/App.h"
#include "app/Screens.h"
#include "machine/Machine.h"
#include "machine/TopBar.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/ScreenArt.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;

namespace {

constexpr const char* kTag = "menuSlide";

// The house-ad entry's two-line label, by the player's A/B bucket (bucket A without one).
std::string houseAdMenuString(const App& app) {
    return app.abBucket ? app.abBucket->houseAdMenuString() : houseAdMenuStringFor("A");
}

// The panel's speckles: a fixed scatter of faint dots, the same every time the menu opens.
void speckle(Group& panel, double w, double h) {
    Group& dots = newGroup(panel);
    dots.id = "menuTexture";
    uint32_t seed = 0x9e3779b9u;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    for (int i = 0; i < 420; ++i) {
        const double x = static_cast<double>(next() % 10000) / 10000 * w;
        const double y = static_cast<double>(next() % 10000) / 10000 * h;
        const double size = 1 + static_cast<double>(next() % 3);
        Rect& d = newRect(dots, x, y, size, size);
        const bool light = next() % 2 == 0;
        d.setFillColor(light ? 1.f : 0.f, light ? 1.f : 0.f, light ? 1.f : 0.f);
        d.alpha = 0.05 + static_cast<double>(next() % 10) / 100;
    }
}

}  // namespace

double Menu::panelX() const {
    const Group* p = panel_.get();
    return p ? p->x : kClosedX;
}

void Menu::buildItems() {
    items_.clear();
    if (app_.promote && app_.promote->getHouseAdPackageNameMenuItem())
        items_.push_back({"coins.png", houseAdMenuString(app_), "newestApp"});
    items_.push_back({"bonuses.png", "Power Ups", "launchPowerups"});
    items_.push_back({"wifi.png", "View Leaderboards", "launchLeaderboards"});
    items_.push_back({"paylines.png", "View Paylines", "showPaylines"});
    items_.push_back({"settings.png", "Settings", "showSettings"});
    items_.push_back({"coins.png", "Game History", "showHistory"});
    if (app_.isDebug) items_.push_back({"bug.png", "Debugger", "showDebug"});
}

void Menu::create(const SceneParams&) {
    Group& g = view();
    buildItems();
    // Beside the panel: a tap closes; every touch drags.
    Rect& layer = newRect(g, kCanvasWidth / 2, kCanvasHeight / 2, kCanvasWidth, kCanvasHeight);
    layer.fill = Paint::none();
    layer.id = "menuOutside";
    layer.onTap([this](const TapEvent&) {
        closeMenu();
        return true;
    });
    screensui::closeOnBack(*this, app_.rt, [this] { closeMenu(); });
    layer.onTouch([this](const TouchEvent& e) { return onDrag(e); });
    // The panel, at its closed place.
    Group& panel = newGroup(g);
    panel.x = kClosedX;
    panel.id = "menuPanel";
    panel_ = &panel;
    Rect& back = newRect(panel, kPanelWidth / 2, kCanvasHeight / 2, kPanelWidth, kCanvasHeight);
    back.setFillColor(0.1f, 0.03f, 0.2f);
    back.id = "menuBackground";
    // Taps only: a drag on the panel goes on to the layer beside it, which slides the menu.
    back.onTap([](const TapEvent&) { return true; });
    newImage(panel, std::string(screenart::kDir) + "menu-panel.png", kPanelWidth / 2, kCanvasHeight / 2);
    speckle(panel, kPanelWidth, kCanvasHeight);
    // The header.
    Rect& header = newRect(panel, kPanelWidth / 2, kHeaderHeight / 2, kPanelWidth, kHeaderHeight);
    header.fill = Paint::vertical({0.42f, 0.15f, 0.72f, 1}, {0.12f, 0.02f, 0.28f, 1});
    header.id = "menuHeader";
    header.onTap([this](const TapEvent&) {
        launchMyProfile();
        return true;
    });
    Rect& underline = newRect(panel, kPanelWidth / 2, kHeaderHeight, kPanelWidth, 2);
    underline.setFillColor(0.03f, 0.03f, 0.04f);
    const double side = kHeaderHeight - 10;
    Image& avatar = newImage(panel, TopBar::avatarPicture(app_.storeTable.avatar()), 10, kHeaderHeight / 2);
    avatar.anchorX = 0;
    avatar.id = "menuAvatar";
    fitImage(avatar, side, side, false);
    const double nameX = 10 + avatar.width() * avatar.xScale + 10;
    const std::string username = app_.storeTable.username();
    Text& name =
        newText(panel, username.empty() ? "No Name" : username, nameX, kHeaderHeight / 2, "system", 22);
    name.anchorX = 0;
    name.setFont("system-bold");
    name.fill = Paint::vertical({1, 0.98f, 0.88f, 1}, {1, 0.86f, 0.5f, 1});
    name.id = "menuName";
    // A long name from the server shrinks to fit rather than running off the panel.
    const double room = kPanelWidth - nameX - 14;
    if (name.width() > room && name.width() > 0) name.xScale = name.yScale = room / name.width();
    // The items.
    for (size_t k = 0; k < items_.size(); ++k) {
        const Item& item = items_[k];
        const double top = kHeaderHeight + 2 + static_cast<double>(k) * kItemHeight;
        newImage(panel, std::string(screenart::kDir) + "menu-item.png", kPanelWidth / 2, top + 49);
        Rect& target = newRect(panel, kPanelWidth / 2, top + 49, kPanelWidth, 98);
        target.fill = Paint::none();
        target.id = "menu_" + item.action;
        const std::string action = item.action;
        target.onTap([this, action](const TapEvent&) {
            run(action);
            return true;
        });
        for (double lineY : {top + 1, top + kItemHeight - 1}) {
            Rect& line = newRect(panel, kPanelWidth / 2, lineY, kPanelWidth, 2);
            line.setFillColor(0.07f, 0.01f, 0.16f);
            line.alpha = 0.6;
        }
        Image& icon = newImage(panel, "images/menu-icons/" + item.icon, 10, top + 49);
        icon.anchorX = 0;
        fitImage(icon, 90, 90, false);
        Text& label =
            newText(panel, item.label, 90 + 20, top + 49, "system-bold", 22, kPanelWidth - 100 - 20);
        label.anchorX = 0;
        label.setFillColor(0.9f, 0.88f, 0.95f);
        label.id = "menuLabel" + std::to_string(k + 1);
    }
    // The device's identifier, and the version above it: either starts a restore.
    auto restoreTap = [this](const TapEvent&) {
        restore();
        return true;
    };
    Text& device = newText(panel, app_.rt.device().identifier(), 10, kCanvasHeight - 140, "system", 16);
    device.anchorX = 0, device.anchorY = 1;
    device.setFillColor(0.66f, 0.6f, 0.8f);
    device.id = "menuDeviceId";
    device.onTap(restoreTap);
    Text& version = newText(panel, "Version " + app_.rt.device().appVersion(), 10, device.y - device.height(),
                            "system", 16);
    version.anchorX = 0, version.anchorY = 1;
    version.setFillColor(0.66f, 0.6f, 0.8f);
    version.id = "menuVersion";
    version.onTap(restoreTap);
    // The panel slides in.
    slideTo(kOpenX, kSlideInMs, Easing::OutBounce);
}

void Menu::slideTo(double x, double ms, Easing easing, std::function<void()> then) {
    Group* panel = panel_.get();
    if (!panel) return;
    app_.rt.tweens().cancelTag(kTag);
    app_.rt.tween(scope(), *panel, {.x = x},
                  {.time = ms, .easing = easing, .tag = kTag, .onComplete = std::move(then)});
}

bool Menu::onDrag(const TouchEvent& e) {
    Group* panel = panel_.get();
    if (!panel || leaving_) return true;
    switch (e.phase) {
        case TouchPhase::Began:
            app_.rt.tweens().cancelTag(kTag);  // the finger takes the panel wherever it is
            lastX_ = e.x;
            break;
        case TouchPhase::Moved: {
            const double dx = e.x - lastX_;
            direction_ = dx < 0 ? "open" : "close";
            if (panel->x <= kOpenX && direction_ == "open") {
                panel->x = kOpenX;  // never pulled further left than open
            } else {
                panel->x = direction_ == "open" ? std::max(kOpenX, panel->x + dx) : panel->x + dx;
                lastX_ = e.x;
            }
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (direction_ == "close" && panel->x > kOpenX + kCloseBeyond)
                closeMenu();
            else
                slideTo(kOpenX, kSpringBackMs, Easing::Linear);
            break;
    }
    return true;
}

void Menu::run(const std::string& action) {
    if (leaving_) return;
    if (action == "newestApp") newestApp();
    if (action == "launchPowerups") launchPowerups();
    if (action == "launchLeaderboards") launchLeaderboards();
    if (action == "showPaylines") showPaylines();
    if (action == "showSettings") showSettings();
    if (action == "showHistory") {
        leaving_ = true;
        replaceWith(screens::kHistory, {.isModal = true});
    }
    if (action == "showDebug") showDebug();
}

void Menu::hideNow() {
    leaving_ = true;
    manager().hideOverlay(*this, false);
}

void Menu::replaceWith(const std::string& screen, OverlayOptions options) {
    leaving_ = true;
    // A screen this build does not have still closes the menu: the player is never left with a menu
    // that no longer answers.
    if (!manager().showOverlay(screen, std::move(options))) manager().hideOverlay(*this, false);
}

void Menu::newestApp() {
    const std::string package =
        app_.promote ? app_.promote->getHouseAdPackageNameMenuItem().value_or("") : std::string();
    app_.designEvent("House Ad:Menu:Installed");
    app_.designEvent("House Ad:Menu:Text:" + houseAdMenuString(app_));
    if (!package.empty()) app_.promote->openStore(package);
    hideNow();
}

// Each screen opened from here replaces the menu at once: one overlay is up at a time.
void Menu::launchPowerups() {
    leaving_ = true;
    replaceWith(screens::kPowerups, {.isModal = true, .fade = true});
}

void Menu::launchLeaderboards() {
    hideNow();
    if (app_.networkcalls) app_.networkcalls->submitUsersData(true, true);
}

void Menu::launchMyProfile() {
    if (leaving_) return;
    leaving_ = true;
    replaceWith(screens::kMyProfile, {.isModal = true});
}

void Menu::showPaylines() {
    leaving_ = true;
    replaceWith(screens::kPayInfo, {.isModal = true});
}

void Menu::showSettings() {
    leaving_ = true;
    replaceWith(screens::kSettings, {.isModal = true});
}

void Menu::showDebug() {
    leaving_ = true;
    OverlayOptions o;
    const Machine* machine = machineBelow(*this);
    o.params.data["levelPath"] = machine ? machine->folderName() : app_.machineName;
    replaceWith(screens::kDebugger, std::move(o));
}

void Menu::restore() {
    if (leaving_) return;
    if (app_.networkcalls) app_.networkcalls->restoreUsersData();
    hideNow();
}

void Menu::closeMenu() {
    if (leaving_) return;
    leaving_ = true;
    slideTo(kClosedX, kSlideOutMs, Easing::Linear, [this] { manager().hideOverlay(*this, false); });
}

}  // namespace slots
