// Toasts stack upwards from near the bottom of the canvas, newest lowest, each a dark pill with white
// text that fades out over its last 300 ms. The alert is a modal card over a dimmed game: title,
// wrapped message, then one full-width button per choice, the way Android lays them out. The desktop's
// test adverts stand where the phone's would: the banner in AdMob's 320 x 50 at the bottom edge
// (640 x 100 canvas units), full-screen adverts over the whole game, under toasts and alerts; each is
// plainly marked as a test advert so nobody takes it for the game's own screen. The bottom edge is the
// output's: with a band below the canvas the banner stands at the band's foot, in the band layer, and
// nothing of the game is covered; without one it stands over the canvas's bottom edge, above the game.
// The band's backdrop takes every touch in the band, so nothing of the game that reaches below the
// canvas (where the player sees none of it) answers there.
#include "engine/runtime/SystemUi.h"

#include "engine/display/Canvas.h"

#include <algorithm>

#include "engine/display/Display.h"

namespace engine {

namespace {
// Each frame, sync asks the toasts, alerts, web view and adverts what should be up and compares
// that with a remembered key: ids, a label or an address. A group is torn down and built again
// only when its key changes; the per-frame work is limited to fades, the video countdown and the
// stacking order. Button taps go to those sources and leave the groups alone, so a panel
// disappears on a later sync, once its source no longer reports it. The stacking order comes from
// the sequence of toFront calls, the last one ending on top.
constexpr double kCanvasW = kCanvasWidth, kCanvasH = kCanvasHeight;
constexpr double kToastFadeMs = 300;
}  // namespace

void SystemUi::sync(double nowMs) {
    // The advert's close button is tapped outside sync and has no time of its own, so it uses this
    // one.
    lastNowMs_ = nowMs;
    // Toasts: rebuild only when the set on screen changes; alpha follows the fade every frame.
    const std::vector<Toast> visible = toasts_.visible(nowMs);
    std::vector<uint64_t> ids;
    for (const auto& t : visible) ids.push_back(t.id);
    // The ids are compared in order, so a toast arriving or expiring lays out the whole stack
    // again and the rest close the gap.
    if (ids != shownToasts_) {
        if (toastGroup_) toastGroup_->removeSelf();
        toastGroup_.reset();
        shownToasts_ = std::move(ids);
        if (!visible.empty()) {
            Group& g = newGroup(layer_);
            g.id = "toasts";
            toastGroup_ = &g;
            // The lower edge of the next pill. A label 30 high gives a pill 60 high centred 30
            // above this edge, and the next edge is then 74 higher.
            double bottom = kCanvasH - 140;
            for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
                const Toast& t = *it;
                Group& one = newGroup(g);
                Text& label = newText(one, t.text, kCanvasW / 2, 0, "system", 26, 0, TextAlign::Center);
                // The label is measured unwrapped first, so short toasts keep a narrow pill and
                // only long ones wrap. The cap on the pill's width leaves at least 20 units free
                // on each side.
                if (label.width() > kCanvasW - 120) label.setWrapWidth(kCanvasW - 120);
                const double w = std::min(kCanvasW - 80, label.width() + 60), h = label.height() + 30;
                // Pills up to 80 high get fully round ends; taller ones, from wrapped text, get a
                // fixed radius of 24. A height of 60 gives 30, a height of 90 gives 24.
                RoundedRect& pill = newRoundedRect(one, kCanvasW / 2, 0, w, h, h / 2 > 40 ? 24 : h / 2);
                pill.setFillColor(0.13f, 0.13f, 0.15f, 0.92f);
                // The pill's size depends on the label, so it is made second and must be moved
                // behind the text.
                pill.toBack();
                if (t.align == ToastAlign::Left) label.align = TextAlign::Left;
                one.y = bottom - h / 2;
                bottom -= h + 14;
            }
        }
    }
    if (Group* g = toastGroup_.get()) {
        // Children were added newest first while visible runs oldest first, so the index is
        // mirrored: with three toasts, child 0 is visible[2].
        for (size_t k = 0; k < visible.size() && k < g->numChildren(); ++k) {
            const Toast& t = visible[visible.size() - 1 - k];
            const double left = t.shownAtMs + t.durationMs - nowMs;
            // With 150 ms left the alpha is 0.5; above 300 ms it is held at 1, and past the end at
            // 0.
            g->child(k).alpha = std::clamp(left / kToastFadeMs, 0.0, 1.0);
        }
        g->toFront();
    }

    const Alert* a = alerts_.pending();
    // 0 stands for no alert, so a pending alert needs a non-zero id to be built.
    const uint64_t id = a ? a->id : 0;
    if (id != alertId_) {
        if (alertGroup_) alertGroup_->removeSelf();
        alertGroup_.reset();
        alertId_ = id;
        if (a) buildAlert(*a);
    }
    if (Group* g = alertGroup_.get()) g->toFront();

    const bool standIn = webView_.isOpen() && !webView_.drawsItself();
    // The newline keeps the key of an open page from being empty, so a page without an address yet
    // still differs from no page at all. A change of address changes the key too, and the rebuilt
    // panel shows the new one.
    const std::string url = standIn ? webView_.url() + "\n" : std::string();
    if (url != webUrl_) {
        if (webGroup_) webGroup_->removeSelf();
        webGroup_.reset();
        webUrl_ = url;
        if (standIn) buildWebPanel();
    }
    if (Group* g = webGroup_.get()) {
        g->toFront();
        if (Group* a = alertGroup_.get()) a->toFront();  // an alert stays above the page
    }
    // Runs last because, with an advert up, it settles the order of adverts, toasts and alert
    // again.
    syncAdverts(nowMs);
}

void SystemUi::syncBand() {
    if (bandHeight_ == bandBuilt_) return;
    bandBuilt_ = bandHeight_;
    if (bandBackdrop_) bandBackdrop_->removeSelf();
    bandBackdrop_.reset();
    if (bandHeight_ > 0) {
        Rect& backdrop = newRect(band_, kCanvasW / 2, kCanvasH + bandHeight_ / 2, kCanvasW, bandHeight_);
        backdrop.id = "band";
        backdrop.alpha = 0;  // the band shows the output's black, as the bars do
        backdrop.isHitTestable = true;
        backdrop.blocksTouchesBelow = true;
        backdrop.toBack();
        bandBackdrop_ = &backdrop;
    }
    bannerLabel_.clear();  // the banner moves: built afresh where the band now puts it
}

void SystemUi::syncAdverts(double nowMs) {
    syncBand();
    const std::string banner = ads_.banner().value_or("");
    if (banner != bannerLabel_) {
        if (bannerGroup_) bannerGroup_->removeSelf();
        bannerGroup_.reset();
        bannerLabel_ = banner;
        if (!banner.empty()) buildBanner(banner);
    }
    const AdScreen::FullScreen* ad = ads_.fullScreen();
    const uint64_t id = ad ? ad->id : 0;
    if (id != adId_) {
        if (adGroup_) adGroup_->removeSelf();
        adGroup_.reset();
        adId_ = id;
        if (ad) buildFullScreenAd(*ad);
    }
    if (ad && ad->countdownMs > 0) {
        const double left = ad->shownAtMs + ad->countdownMs - nowMs;
        if (Text* t = adCountdown_.get())
            t->setText(left > 0 ? "Video ends in " + std::to_string(static_cast<int>(left / 1000) + 1) + " s"
                                : "Video complete: close it to go back to the game");
        if (Group* c = adClose_.get()) c->isVisible = left <= 0;
    }
    if (!bannerGroup_ && !adGroup_) return;
    // A full-screen advert covers the banner, as the phone's covers the whole screen; in the band,
    // which the advert's page does not reach, the banner is hidden meanwhile instead.
    if (Group* g = bannerGroup_.get()) g->isVisible = !(adGroup_ && g->parent() == &band_);
    if (Group* g = bannerGroup_.get()) g->toFront();
    if (Group* g = adGroup_.get()) g->toFront();
    if (Group* g = toastGroup_.get()) g->toFront();
    if (Group* g = alertGroup_.get()) g->toFront();
}

namespace {
// The yellow "Test Ad" tag every desktop advert carries.
void testTag(Group& g, double x, double y) {
    // x and y are the tag's centre, shared by the box and its text; the text is added second so
    // that it lies on top.
    RoundedRect& tag = newRoundedRect(g, x, y, 118, 36, 8);
    tag.setFillColor(1, 0.82f, 0.1f, 1);
    Text& t = newText(g, "Test Ad", x, y, "system-bold", 22, 0, TextAlign::Center);
    t.fill = Paint::solid({0.1f, 0.1f, 0.1f, 1});
}
}  // namespace

void SystemUi::buildBanner(const std::string& label) {
    const bool inBand = bandHeight_ > 0;
    Group& g = newGroup(inBand ? band_ : layer_);
    g.id = "adBanner";
    bannerGroup_ = &g;
    // In the band its foot is the output's bottom edge, and it never reaches up over the canvas (a
    // band a sliver short of the banner, from a window sized in whole pixels, cuts its foot instead).
    const double w = kBannerWidth, h = kBannerHeight;
    const double y = inBand ? kCanvasH + std::max(h, bandHeight_) - h / 2 : kCanvasH - h / 2;
    Rect& body = newRect(g, kCanvasW / 2, y, w, h);
    body.id = "adBannerBody";
    body.setFillColor(0.98f, 0.98f, 0.96f, 1);
    body.strokeWidth = 3;
    body.setStrokeColor(0.2f, 0.45f, 0.9f, 1);
    // The phone's banner is a view of its own: no touch or tap on it reaches the game beneath.
    swallowTouches(body);
    body.blocksTouchesBelow = true;
    testTag(g, (kCanvasW - w) / 2 + 74, y);
    Text& title = newText(g, label, (kCanvasW - w) / 2 + 150, y - 16, "system-bold", 26, w - 170);
    title.anchorX = 0;
    title.fill = Paint::solid({0.12f, 0.12f, 0.18f, 1});
    Text& note = newText(g, "The banner advert shows here on the phone", (kCanvasW - w) / 2 + 150, y + 20,
                         "system", 20, w - 170);
    note.anchorX = 0;
    note.fill = Paint::solid({0.35f, 0.35f, 0.4f, 1});
}

void SystemUi::buildFullScreenAd(const AdScreen::FullScreen& ad) {
    Group& g = newGroup(layer_);
    g.id = "adFullScreen";
    g.blocksTouchesBelow = true;
    adGroup_ = &g;
    Rect& page = newRect(g, kCanvasW / 2, kCanvasH / 2, kCanvasW, kCanvasH);
    page.setFillColor(0.07f, 0.08f, 0.12f, 1);
    swallowTouches(page);
    testTag(g, 90, 70);
    const bool video = ad.countdownMs > 0;
    Text& title = newText(g, ad.network + " test " + ad.kind, kCanvasW / 2, 420, "system-bold", 46,
                          kCanvasW - 80, TextAlign::Center);
    title.fill = Paint::solid({1, 1, 1, 1});
    Text& note = newText(g,
                         video ? "A rewarded video plays here on the phone. The game waits behind it."
                               : "A full-screen advert shows here on the phone. The game waits behind it.",
                         kCanvasW / 2, 520, "system", 28, kCanvasW - 120, TextAlign::Center);
    note.fill = Paint::solid({0.75f, 0.77f, 0.85f, 1});
    // The advert's own button: a tap is the network's click.
    RoundedRect& learn = newRoundedRect(g, kCanvasW / 2, 760, 360, 90, 45);
    learn.setFillColor(0.2f, 0.45f, 0.9f, 1);
    learn.id = "adClick";
    Text& learnLabel = newText(g, "Learn more", kCanvasW / 2, 760, "system-bold", 32, 0, TextAlign::Center);
    learnLabel.fill = Paint::solid({1, 1, 1, 1});
    AdScreen* ads = &ads_;
    learn.onTap([ads](const TapEvent&) {
        ads->click();
        return true;
    });
    if (video) {
        Text& count = newText(g, "", kCanvasW / 2, 900, "system", 30, kCanvasW - 80, TextAlign::Center);
        count.id = "adCountdown";
        count.fill = Paint::solid({1, 0.82f, 0.1f, 1});
        adCountdown_ = &count;
    }
    Group& close = newGroup(g);
    close.id = "adClose";
    Circle& ring = newCircle(close, kCanvasW - 70, 70, 34);
    ring.setFillColor(0.95f, 0.95f, 0.97f, 1);
    Text& x = newText(close, "X", kCanvasW - 70, 70, "system-bold", 34, 0, TextAlign::Center);
    x.fill = Paint::solid({0.07f, 0.08f, 0.12f, 1});
    ring.onTap([this](const TapEvent&) {
        ads_.close(lastNowMs_);
        return true;
    });
    close.isVisible = !video;
    adClose_ = &close;
}

void SystemUi::buildWebPanel() {
    const WebRect r = webView_.rect();
    const double w = r.width > 0 ? r.width : kCanvasW, h = r.height > 0 ? r.height : kCanvasH;
    const double x = r.width > 0 ? r.x : 0, y = r.height > 0 ? r.y : 0;
    Group& g = newGroup(layer_);
    g.id = "webView";
    g.blocksTouchesBelow = true;
    webGroup_ = &g;
    Rect& page = newRect(g, x + w / 2, y + h / 2, w, h);
    page.setFillColor(0.97f, 0.97f, 0.98f, 1);
    swallowTouches(page);
    Rect& bar = newRect(g, x + w / 2, y + 40, w, 80);
    bar.setFillColor(0.16f, 0.1f, 0.3f, 1);
    RoundedRect& close = newRoundedRect(g, x + w - 70, y + 40, 110, 52, 26);
    // The address is one long word that wrapping cannot break: it stays on one line in the bar and
    // is cut with "..." where it would reach 10 units short of the Close button.
    const double room = std::max(100.0, close.contentBounds().xMin - 10 - (x + 24));
    Text& title = newText(g, webView_.url().empty() ? "Loading..." : webView_.url(), x + 24, y + 40, "system", 22);
    title.anchorX = 0;
    title.id = "webViewAddress";
    if (title.width() > room) {
        std::string text = title.text();
        while (!text.empty() && title.width() > room) {
            while (!text.empty()) {  // one whole character off the end
                const auto c = static_cast<unsigned char>(text.back());
                text.pop_back();
                if ((c & 0xC0) != 0x80) break;
            }
            title.setText(text + "...");
        }
    }
    close.setFillColor(0.95f, 0.75f, 0.25f, 1);
    close.id = "webViewClose";
    Text& label = newText(g, "Close", x + w - 70, y + 40, "system-bold", 24, 0, TextAlign::Center);
    label.fill = Paint::solid({0.16f, 0.1f, 0.3f, 1});
    WebView* view = &webView_;
    close.onTap([view](const TapEvent&) {
        view->close();
        return true;
    });
    Text& note =
        newText(g, "This page opens in the phone's web view. On the desktop the game shows its address here.",
                x + w / 2, y + h / 2, "system", 26, w - 120, TextAlign::Center);
    note.fill = Paint::solid({0.3f, 0.3f, 0.35f, 1});
}

void SystemUi::buildAlert(const Alert& a) {
    Group& g = newGroup(layer_);
    g.id = "nativeAlert";
    g.blocksTouchesBelow = true;
    alertGroup_ = &g;
    Rect& dim = newRect(g, kCanvasW / 2, kCanvasH / 2, kCanvasW, kCanvasH);
    dim.setFillColor(0, 0, 0, 0.55f);
    swallowTouches(dim);

    const double cardW = 600, pad = 36;
    Group& card = newGroup(g);
    Text& title = newText(card, a.title, pad, 0, "system-bold", 34, cardW - 2 * pad);
    title.anchorX = 0, title.anchorY = 0;
    title.fill = Paint::solid({0.1f, 0.1f, 0.12f, 1});
    Text& msg = newText(card, a.message, pad, 0, "system", 26, cardW - 2 * pad);
    msg.anchorX = 0, msg.anchorY = 0;
    msg.fill = Paint::solid({0.25f, 0.25f, 0.28f, 1});
    double y = pad;
    title.y = y;
    y += title.height() + 18;
    msg.y = y;
    y += msg.height() + 30;
    const double buttonH = 76;
    for (size_t i = 0; i < a.buttons.size(); ++i) {
        RoundedRect& b = newRoundedRect(card, cardW / 2, y + buttonH / 2, cardW - 2 * pad, buttonH - 10, 14);
        b.setFillColor(0.93f, 0.93f, 0.96f, 1);
        b.id = "alertButton" + std::to_string(i + 1);
        Text& label =
            newText(card, a.buttons[i], cardW / 2, y + buttonH / 2, "system-bold", 28, 0, TextAlign::Center);
        label.fill = Paint::solid({0.16f, 0.4f, 0.85f, 1});
        const int index = static_cast<int>(i) + 1;
        Alerts* alerts = &alerts_;
        b.onTap([alerts, index](const TapEvent&) {
            alerts->answer(index);
            return true;
        });
        y += buttonH;
    }
    const double cardH = y + pad - 10;
    RoundedRect& body = newRoundedRect(card, cardW / 2, cardH / 2, cardW, cardH, 26);
    body.setFillColor(1, 1, 1, 1);
    swallowTouches(body);
    body.toBack();
    card.x = (kCanvasW - cardW) / 2;
    card.y = (kCanvasH - cardH) / 2;
}

}  // namespace engine
