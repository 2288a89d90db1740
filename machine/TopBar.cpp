// Everything here belongs to the scene's scope. The bar's parts are found again through Refs, so a
// part removed by anything else (a restore redrawing the bar) is simply skipped.
#include "machine/TopBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/Screens.h"
#include "machine/CoreScene.h"
#include "machine/Levels.h"
#include "utilities/Format.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;

namespace {
constexpr double kBarHeight = 84;  // the top bar picture's own height
constexpr double kAvatarX = 5, kAvatarY = 42;
constexpr int kMostPictures = 15;
}  // namespace

TopBar::TopBar(CoreScene& machine) : m_(machine), s_(machine.state_), rt_(machine.rt()) {}

std::string TopBar::avatarPicture(const std::string& avatar) {
    const bool plain = !avatar.empty() && avatar.size() <= 64 &&
                       std::all_of(avatar.begin(), avatar.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    return "images/myprofile/avatars/" + (plain ? avatar : std::string("0")) + ".png";
}

void TopBar::setupTopBar() {
    Group* layer = s_.groups.topBarGroup.get();
    if (!layer || !m_.description().topBarEnabled) return;
    Image& bar = newImage(*layer, "images/top-bar.png");
    bar.anchorX = bar.anchorY = 0;
    bar.setWidth(kCanvasWidth);
    bar.id = "topBar";
    // The menu opens over everything, a spin included.
    Image& menu = newImage(*layer, "images/menu-button.png", kCanvasWidth - 20, 10);
    menu.anchorX = 1, menu.anchorY = 0;
    menu.id = "menuButton";
    menu.onTap([this](const TapEvent&) {
        rt_.scenes().showOverlay(screens::kMenu, {.isModal = true});
        return true;
    });
    Image& trough = newImage(*layer, "images/top-bar-diamonds-bg.png", 290, 0);
    trough.anchorX = trough.anchorY = 0;
    trough.id = "topBarDiamondsBg";
    updateThumbnail();
}

void TopBar::updateThumbnail() {
    Group* layer = s_.groups.topBarGroup.get();
    if (!layer || !m_.description().topBarEnabled) return;
    if (avatar_) avatar_->removeSelf();
    if (name_) name_->removeSelf();
    App& app = m_.app();
    const std::string avatar = app.storeTable.avatar();
    Image& pic = newImage(*layer, avatarPicture(avatar), kAvatarX, kAvatarY);
    pic.anchorX = 0;
    pic.id = "userAvatar";
    const double side = kBarHeight - 15;
    fitImage(pic, side, side, false);
    pic.onTap([this](const TapEvent&) {
        if (!m_.isLocked()) rt_.scenes().showOverlay(screens::kMyProfile, {.isModal = true});
        return true;
    });
    avatar_ = &pic;
    // The name starts clear of the avatar. A portrait fills its square to the ring, so tucking the
    // name under its edge would write over the face: every avatar gets the same 5-unit gap.
    const double right = pic.x + pic.width() * pic.xScale;
    const double x = right + 5;
    Text& name = newText(*layer, app.storeTable.username(), x, kAvatarY, "system", 18);
    name.anchorX = 0;
    name.setFillColor(0, 0, 0);
    name.id = "userName";
    name_ = &name;
}

void TopBar::setupDiamondBar() {
    Group* layer = s_.groups.topBarGroup.get();
    const MachineDescription& d = m_.description();
    // Without the top bar there is nothing for the bar to sit on: it is not drawn, but the diamonds
    // still count and levels still rise.
    if (!layer || !d.diamondsEnabled || !d.topBarEnabled) return;
    const auto& b = d.diamondBar;
    RoundedRect& bar = newRoundedRect(*layer, b.x, b.y, 0, b.maxHeight, b.maxHeight / 2);
    bar.anchorX = 0;
    auto color = [](const ColorFractions& c) {
        return Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1};
    };
    bar.fill = Paint::vertical(color(b.color1), color(b.color2));
    bar.id = "diamondBar";
    bar_ = &bar;
    Image& diamond = newImage(*layer, "images/top-bar-diamond.png", b.x + 20, b.y);
    diamond.anchorX = 1;
    diamond.id = "topBarDiamond";
    diamond_ = &diamond;
    const std::string& font = m_.app().fonts[1];
    Text& level = newText(*layer, "", b.x + b.maxWidth / 2, b.y, font, 35);
    level.fill = Paint::vertical({1, 1, 1, 1}, {0.74f, 0.86f, 1, 1});
    // White on the light-blue bar is hard to read: a dark navy edge on both sides of the glyphs
    // sets them off and leaves the gradient as it is.
    level.emboss = true;
    level.embossHighlight = {0.04f, 0.08f, 0.25f, 0.9f};
    level.embossShadow = {0.02f, 0.04f, 0.16f, 1};
    level.id = "usersLevel";
    level_ = &level;
    Text& caption = newText(*layer, "DOUBLE DIAMOND MODE", b.x + b.maxWidth / 2, 11, font, 25);
    caption.setFillColor(1, 1, 1);
    caption.id = "doubleDiamondText";
    caption.isVisible = m_.isDoubleDiamonds();
    caption_ = &caption;
    updateDiamondBar();
}

void TopBar::updateDiamondBar() {
    const MachineDescription& d = m_.description();
    if (!d.diamondsEnabled) return;
    App& app = m_.app();
    PlayerStore& s = app.storeTable;
    double level = s.level();
    double total = s.get(store::totalDiamonds);
    // The need follows the level however it last changed (a restore, the console, a level-up), not
    // only the level the scene was made with.
    auto& need = s_.number.nextLevelDiamonds;
    need = nextLevelDiamonds(level);
    // Diamonds beyond the need are lost: a level-up empties the bar.
    while (total >= need) {
        level = std::min(level + 1, kMaxLevel);
        need = nextLevelDiamonds(level);
        s_.owed.add(OwedSteps::Step::LevelUp);
        total = 0;
    }
    s.set(store::level, level);
    s.set(store::totalDiamonds, total);
    if (RoundedRect* bar = bar_.get()) {
        const double width = std::clamp(d.diamondBar.maxWidth / need * total, 0.0, d.diamondBar.maxWidth);
        bar->setWidth(width);
        bar->cornerRadius = std::min(d.diamondBar.maxHeight, width) / 2;
    }
    if (Text* t = level_.get()) t->setText("LEVEL " + numberText(level));
    showDoubleDiamondCaption(m_.isDoubleDiamonds());  // a level's double diamonds end with it
    if (Image* diamond = diamond_.get()) diamond->toFront();
    app.saveStore();
}

void TopBar::showDoubleDiamondCaption(bool on) {
    if (Text* t = caption_.get()) t->isVisible = on;
}

int TopBar::diamondsInFlight() const {
    int n = 0;
    for (const auto& p : payments_) n += p->left;
    return n;
}

void TopBar::count(Payment& p) {
    if (p.counted) return;
    p.counted = true;
    PlayerStore& s = m_.app().storeTable;
    s.set(store::totalDiamonds, addCredits(s.get(store::totalDiamonds), p.amount));
    updateDiamondBar();
}

void TopBar::runDiamondPayout(double startX, double startY, double amount) {
    Group* layer = s_.groups.topBarGroup.get();
    if (!(amount > 0) || !std::isfinite(amount) || !layer || !m_.description().diamondsEnabled) return;
    // Counted before any conversion, so any amount is safe.
    const int pictures =
        amount >= kMostPictures * 25 ? kMostPictures : static_cast<int>(std::ceil(amount / 25));
    std::erase_if(payments_, [](const auto& p) { return p->left == 0; });
    auto payment = std::make_shared<Payment>(Payment{amount, pictures, false});
    payments_.push_back(payment);
    const std::string picture = "machines/" + m_.levelPath + "/images/diamond.png";
    for (int i = 0; i < pictures; ++i) {
        Image& d = newImage(*layer, picture, startX, startY);
        d.id = "flyingDiamond";
        Ref<Image> ref = &d;
        // A look, not an outcome: the flight times come from the cosmetic generator.
        const double time = static_cast<double>(rt_.cosmeticRandom().uniformInt(500, 1000));
        rt_.sequence(m_.scope(), d).to({.x = kCanvasWidth / 2, .y = -50.0}, time).call([ref] {
            ref->removeSelf();
        });
        // The count rides on a timer, not on the picture: nothing that removes a picture loses diamonds.
        std::weak_ptr<Payment> weak = payment;
        rt_.after(m_.scope(), time, [this, weak](const TimerEvent&) {
            auto p = weak.lock();
            if (p && --p->left == 0) count(*p);
        });
    }
}

void TopBar::settleInFlight() {
    // The pictures fly on; only the count comes early, once.
    for (const auto& p : payments_)
        if (!p->counted) count(*p);
}

}  // namespace slots
