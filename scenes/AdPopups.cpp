// The watch-a-video offer, bottom to top: the dim layer (it swallows every touch and tap), the
// artwork with its two reward buttons drawn on it, and "no thanks" below. The hot zones are tested on
// the tap's canvas point with strict bounds, exactly where the artwork draws the buttons (docs/ART.md).
// Rewards are scheduled on the machine's scope: the popup is gone by the time they are due.
//
// The house-ad popup: the dim layer, then the picture with its X or the panel with its two buttons.
// Its reward is scheduled by `promote`, which outlives every screen.
#include "scenes/AdPopups.h"

#include <algorithm>
#include <filesystem>

#include "app/App.h"
#include "app/Events.h"
#include "app/Screens.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

// Both factories hold the app by reference, so it must outlive the scene manager's use of them.
void registerAdPopups(SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kAdPopup, [&app] { return std::make_unique<AdPopup>(app); });
    // One holder shared by every house-ad popup made here. The factory keeps it alive between
    // popups, which lets a package name read by one be reused by the next.
    auto package = std::make_shared<std::optional<std::string>>();
    scenes.registerScene(screens::kAdPromote,
                         [&app, package] { return std::make_unique<AdPromotePopup>(app, package); });
}

namespace {
Rect& swallowingDim(Group& g, double opacity) {
    Rect& dim = popups::dimLayer(g, opacity);
    swallowTouches(dim);
    return dim;
}
}  // namespace

// --- The watch-a-video offer --------------------------------------------------------------------

std::optional<PowerupKind> AdPopup::zoneAt(double x, double y) {
    if (!(780 < y && y < 870)) return std::nullopt;
    if (61 < x && x < 291) return PowerupKind::DoubleCredits;
    if (435 < x && x < 666) return PowerupKind::FreeSpins;
    return std::nullopt;
}

void AdPopup::create(const SceneParams&) {
    Group& g = view();
    swallowingDim(g, 0.4);
    Image& art = newImage(g, "images/new-adpopup.png", kCanvasWidth / 2, 600);
    art.id = "adPopupArt";
    // Returns true even when no zone is hit, so a tap on the artwork beside the buttons is used up
    // and the offer stays open.
    art.onTap([this](const TapEvent& e) {
        app_.log.line("ad popup tapped at " + numberText(e.x) + ", " + numberText(e.y));
        if (auto reward = zoneAt(e.x, e.y)) choose(*reward);
        return true;
    });
    Image& noThanks = newImage(g, "images/nothanks.png", kCanvasWidth / 2, 960);
    noThanks.id = "adPopupNoThanks";
    noThanks.onTap([this](const TapEvent&) {
        decline();
        return true;
    });
}

void AdPopup::choose(PowerupKind reward) {
    if (closing_) return;
    PlayerStore& s = app_.storeTable;
    s.set(store::videoPopupTimer, static_cast<double>(app_.rt.wallClock().now()) + kAfterChoiceSeconds);
    app_.saveStore();
    // Given now, so the machine locks at once; it runs when the advert's second has passed.
    if (auto* machine = dynamic_cast<Machine*>(parentScene()))
        machine->runPowerupItem(reward, reward == PowerupKind::DoubleCredits ? 300 : 20, kRewardAfterMs);
    close();
    app_.rt.events().emit(kAdListener, AdListenerEvent{"video", "show"});
}

// Same steps as choose with its own interval, and no reward or video event.
void AdPopup::decline() {
    if (closing_) return;
    PlayerStore& s = app_.storeTable;
    s.set(store::videoPopupTimer, static_cast<double>(app_.rt.wallClock().now()) + kAfterDeclineSeconds);
    app_.saveStore();
    close();
}

void AdPopup::close() {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, false);
}

// --- The house ad -------------------------------------------------------------------------------

namespace {
// Reads machineConfig, promoteApps and then the key, checking the type at each level. A missing
// entry and one of the wrong type both give nullopt, so callers need only one fallback.
std::optional<std::string> configText(const PlayerStore& s, const std::string& key) {
    const Json* config = s.find("machineConfig");
    if (!config || !config->is_object()) return std::nullopt;
    const auto promote = config->find("promoteApps");
    if (promote == config->end() || !promote->is_object()) return std::nullopt;
    const auto v = promote->find(key);
    if (v == promote->end() || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}
}  // namespace

void AdPromotePopup::create(const SceneParams&) {
    // Read once per run, as the game always has; a read that found none is not kept, so a
    // configuration that arrives later still has its offer.
    if (!*package_ || (*package_)->empty()) *package_ = configText(app_.storeTable, "packageID").value_or("");
    // The first star opens the shared pointer and the second the optional, which the line above
    // has just made sure is filled.
    packageID_ = **package_;
    Group& g = view();
    if (packageID_.empty()) {
        // Nothing to promote: no offer, no reward for nothing.
        app_.log.line("house ad: the configuration names no package");
        return closeSoon();
    }
    app_.designEvent("House Ad:Popup:Package:" + packageID_);
    swallowingDim(g, 0.4);
    // Both texts are needed for the picture form, though only the file name finds the picture; the
    // other goes into the event. If either is missing the text form is shown.
    const auto image = configText(app_.storeTable, "image"),
               filename = configText(app_.storeTable, "filename");
    if (image && filename)
        imageForm(*image, *filename);
    else
        textForm(configText(app_.storeTable, "popupText").value_or(kDefaultMessage));
}

// A path that is refused and a picture that cannot be read end the same way: an error event and a
// popup that closes itself. There is no fall back to the text form.
void AdPromotePopup::imageForm(const std::string& image, const std::string& filename) {
    Group& g = view();
    // The file name comes from the server: only a file inside the documents folder is ever read.
    const std::optional<std::filesystem::path> path = app_.rt.files().documentPath(filename);
    Image* picture = nullptr;
    if (path) {
        Image& p = newImage(g, path->string(), kCanvasWidth / 2, kCanvasHeight / 2);
        if (p.width() > 0 && p.height() > 0)
            picture = &p;
        else
            p.removeSelf();
    }
    if (!picture) {
        app_.designEvent("House Ad:Error:Image Not Downloaded:" + packageID_);
        return closeSoon();
    }
    app_.designEvent("House Ad:Popup:Image:" + image);
    // Must come before the bounds are read below, since the X sits on the top right corner of the
    // fitted picture.
    fitImage(*picture, kCanvasWidth * 0.9, kCanvasHeight * 0.5, false);
    picture->id = "adPromoteImage";
    picture->onTap([this](const TapEvent&) {
        launchAppStore();
        return true;
    });
    const double u = 0.03 * std::min(kCanvasWidth, kCanvasHeight);
    const Bounds b = picture->contentBounds();
    Group& close = newGroup(g);
    close.id = "adPromoteClose";
    // The tap area is a square of side 5 * u around a ring of radius u, two and a half times its
    // diameter, so a finger need not hit the ring exactly. It is invisible, hence the explicit hit
    // testing.
    Rect& hit = newRect(close, b.xMax, b.yMin, 5 * u, 5 * u);
    hit.alpha = 0;
    hit.isHitTestable = true;
    Circle& ring = newCircle(close, b.xMax, b.yMin, u);
    ring.setFillColor(0.1f, 0.1f, 0.12f, 0.9f);
    ring.strokeWidth = 2;
    ring.setStrokeColor(1, 1, 1);
    newText(close, "X", b.xMax, b.yMin, "system-bold", u * 1.2, 0, TextAlign::Center);
    hit.onTap([this](const TapEvent&) {
        decline();
        return true;
    });
}

void AdPromotePopup::textForm(const std::string& message) {
    Group& g = view();
    const double cx = kCanvasWidth / 2, cy = kCanvasHeight / 2, w = 675, h = 400;
    RoundedRect& panel = newRoundedRect(g, cx, cy, w, h, 24);
    panel.id = "adPromotePanel";
    panel.setFillColor(0.2f, 0.08f, 0.32f, 0.97f);
    panel.strokeWidth = 5;
    panel.setStrokeColor(0.98f, 0.78f, 0.25f);
    swallowTouches(panel);
    Text& text = newText(g, message, cx, cy - 70, app_.fonts[0], 35, w - 80, TextAlign::Center);
    text.id = "adPromoteMessage";
    app_.designEvent("House Ad:Popup:Text:" + message);
    auto button = [&](const std::string& label, double x, const char* id, float r, float gr,
                      float b) -> RoundedRect& {
        const double bw = 260, bh = 84, y = cy + h / 2 - 80;
        Text& t = newText(g, label, x, y, app_.fonts[0], 34, 0, TextAlign::Center);
        RoundedRect& body = newRoundedRect(g, x, y, t.width() > bw ? t.width() * 1.1 : bw, bh, bh / 2);
        body.setFillColor(r, gr, b);
        body.strokeWidth = 3;
        body.setStrokeColor(1, 1, 1, 0.8f);
        body.id = id;
        t.toFront();
        return body;
    };
    button("No Thanks", cx - 160, "adPromoteNo", 0.45f, 0.42f, 0.55f).onTap([this](const TapEvent&) {
        decline();
        return true;
    });
    button("Let's Do It!", cx + 160, "adPromoteYes", 0.15f, 0.65f, 0.25f).onTap([this](const TapEvent&) {
        launchAppStore();
        return true;
    });
}

// Accepting the offer: the app's fields are set before the store page opens, and the reward is
// handed to promote before the popup closes. If promote is not there the page still opens, but no
// reward is scheduled.
void AdPromotePopup::launchAppStore() {
    if (closing_ || packageID_.empty()) return;
    app_.didTapYesOnAd = true;
    app_.houseAdPackageID = packageID_;
    app_.rt.storePopup().showAppStore(packageID_);
    app_.designEvent("House Ad:Popup:Tapped:" + packageID_);
    if (app_.promote) app_.promote->scheduleReward(packageID_);
    close();
}

// Only a refusal is written to the player's store here; accepting leaves this entry alone. As in
// launchAppStore, an empty package name stops it before an entry without a name could be written.
void AdPromotePopup::decline() {
    if (closing_ || packageID_.empty()) return;
    app_.designEvent("House Ad:Popup:Closed:" + packageID_);
    app_.storeTable.set("promotedApps." + packageID_, "closed");
    app_.saveStore();
    close();
}

// Used when create finds nothing to show. The 10 ms let create return first, so the overlay is not
// hidden while it is still being built.
void AdPromotePopup::closeSoon() {
    app_.rt.after(scope(), 10, [this](const TimerEvent&) { close(); });
}

// The flag makes closing happen once, even if a tap and the timer of closeSoon both ask for it.
void AdPromotePopup::close() {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, false);
}

}  // namespace slots
