// The profile's view, bottom to top: the dim layer, the panel (a rounded box with the panel's picture
// over it), the avatar frame with the chosen avatar, the title plaque above the panel beside the
// frame, the name field with its caption, the grid of the current page with its arrows and page
// count, the close button on the panel's top-right corner. The grid is one group, replaced
// whole when the page changes; its origin is the centre of its first avatar.
#include "scenes/MyProfile.h"

#include <algorithm>

#include "app/App.h"
#include "machine/Machine.h"
#include "machine/TopBar.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"
#include "utilities/ScreenArt.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;

namespace {
constexpr double kCx = kCanvasWidth / 2.0, kCy = kCanvasHeight / 2.0;
}

void MyProfile::create(const SceneParams&) {
    Group& g = view();
    swallowTouches(popups::dimLayer(g, 0.7));
    // The box under the panel's picture.
    RoundedRect& box = newRoundedRect(g, kCx, kCy, kPanelWidth, kPanelHeight, 20);
    box.fill = Paint::vertical({1, 1, 1, 1}, {0.86f, 0.86f, 0.88f, 1});
    swallowTouches(box);
    Image& panel = newImage(g, "images/myprofile/bg.png", kCx, kCy);
    fitImage(panel, kPanelWidth, kPanelHeight, false);
    panel.id = "profilePanel";
    // The frame.
    frameX_ = kCx - kPanelHeight / 4, frameY_ = kCy - kPanelHeight / 2;
    RoundedRect& frame = newRoundedRect(g, frameX_, frameY_, kFrame, kFrame, 20);
    // Light, in a gold line: the machine's frames are gold.
    frame.setFillColor(0.92f, 0.9f, 0.97f);
    frame.strokeWidth = 4;
    frame.setStrokeColor(0.86f, 0.63f, 0.18f);
    frame.id = "avatarFrame";
    // The title, above the panel's top edge between the frame and the close button.
    screenart::titlePlaque(g, "MY PROFILE", kTitleX, kTitleY, "profilePlaque", kTitleScale);
    // The avatar the player has now.
    selected_ = app_.storeTable.avatar();
    createAvatarThumbnail(selected_);
    Group& close = screensui::closeButton(g, kCx + kPanelWidth / 2, kCy - kPanelHeight / 2, 30, "system-bold",
                                          35, "profileClose");
    close.onTap([this](const TapEvent&) {
        saveProfile();
        return true;
    });
    screensui::closeOnBack(*this, app_.rt, [this] { saveProfile(); });
    // The name: cut back to 15 bytes whenever an edit takes it past them.
    // The field is drawn by the game, so one size serves both platforms (a phone's native field
    // needed its own numbers on Android).
    engine::TextField& field = newTextField(g, app_.rt.frames(), frameX_ + kFrame / 2 + 10, frameY_ + 50, 300,
                                            40, "system-bold", 22);
    field.id = "nameField";
    // Its caption, in the band between the panel's rim and the field.
    screenart::caption(g, "YOUR NAME", field.contentBounds().xMin, frameY_ + kCaptionDy, 15).id =
        "nameCaption";
    field.setText(app_.storeTable.username());
    field.onEdit([](engine::TextField& f, const EditEvent& e) {
        if (e.phase == EditEvent::Phase::Editing && e.text.size() > kNameBytes)
            f.setText(cutUtf8(e.text, kNameBytes));
    });
    field_ = &field;
    // The first page of avatars.
    showAvatarImages(1);
}

void MyProfile::createAvatarThumbnail(const std::string& pathOrId) {
    std::string id = str_replace(kAvatarDir, "", pathOrId);
    id = str_replace(".png", "", id);
    selected_ = id;
    if (Image* old = thumbnail_.get()) old->removeSelf();
    // A stored id that is not a plain name shows the default picture, never a path outside the folder.
    Image& pic = newImage(view(), TopBar::avatarPicture(id), frameX_, frameY_);
    fitImage(pic, kFrame * 0.8, kFrame * 0.8, true);
    pic.id = "avatarThumbnail";
    thumbnail_ = &pic;
    // Above the frame, below whatever came after it (the grid, the field, the close button).
    if (DisplayObject* frame = view().findById("avatarFrame")) {
        Group& g = view();
        size_t at = 0;
        for (size_t i = 0; i < g.numChildren(); ++i)
            if (&g.child(i) == frame) at = i + 1;
        auto moved = pic.detach();
        g.insertAt(at, std::move(moved));
    }
}

void MyProfile::showAvatarImages(int page) {
    page = std::clamp(page, 1, kPages);
    page_ = page;
    // This page's grid in place of the last one's.
    const int last = std::min(page * kPerPage, kAvatars);
    if (Group* old = grid_.get()) old->removeSelf();
    Group& grid = newGroup(view());
    grid.id = "avatarGrid";
    // The grid's top 20 below the frame's bottom; its three columns centred on the panel.
    grid.x = kCx - kPitchX;
    grid.y = frameY_ + kFrame / 2 + 20 + kCell / 2;
    grid_ = &grid;
    // Three avatars to a row; a tap picks one.
    for (int n = (page - 1) * kPerPage + 1, k = 1; n <= last; ++n, ++k) {
        const int column = (k - 1) % 3, row = (k - 1) / 3;
        const std::string path = kAvatarDir + std::to_string(n) + ".png";
        Image& pic = newImage(grid, path, column * kPitchX, row * kPitchY);
        fitImage(pic, kCell, kCell, true);
        pic.id = "avatar" + std::to_string(n);
        pic.onTap([this, path](const TapEvent&) {
            createAvatarThumbnail(path);
            return true;
        });
    }
    // The arrows to the pages either side.
    const double arrowY = kPanelHeight / 2 + 180;
    const double leftEdge = -kCell / 2, rightEdge = 2 * kPitchX + kCell / 2;
    if (page > 1) {
        Image& back = newImage(grid, "images/arrows/back-button.png", leftEdge, arrowY);
        back.id = "avatarsBack";
        back.onTap([this](const TapEvent&) {
            showAvatarImages(page_ - 1);
            return true;
        });
    }
    if (last < kAvatars) {
        Image& next = newImage(grid, "images/arrows/next-button.png", rightEdge, arrowY);
        next.id = "avatarsNext";
        next.onTap([this](const TapEvent&) {
            showAvatarImages(page_ + 1);
            return true;
        });
    }
    // The page count, centred between the arrows' places.
    screenart::pageCount(grid, page, kPages, kPitchX, arrowY, "avatarsPage");
    // The close button stays on top of the new grid.
    if (DisplayObject* close = view().findById("profileClose")) close->toFront();
}

void MyProfile::saveProfile() {
    if (saved_) return;
    saved_ = true;
    PlayerStore& s = app_.storeTable;
    if (engine::TextField* f = field_.get()) s.set(store::username, f->text());
    s.set(store::avatar, selected_);
    app_.saveStore();
    manager().hideOverlay(*this, false);
}

void MyProfile::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    if (engine::TextField* f = field_.get()) f->blur();  // the keyboard goes with the screen
    if (Machine* machine = machineBelow(*this)) machine->updateThumbnail();
}

}  // namespace slots
