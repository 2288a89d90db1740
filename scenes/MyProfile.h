#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/display/TextField.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.myprofile": the player's name in a one-line text field and a paged grid of avatars. Taps
// pick; nothing is stored until the close button, which stores both and saves (there is no cancel).
// As it goes, the machine's top bar is redrawn from the store.
class MyProfile final : public engine::Scene {
  public:
    static constexpr int kAvatars = 106;
    static constexpr int kPerPage = 12;                                  // 3 columns x 4 rows
    static constexpr int kPages = (kAvatars + kPerPage - 1) / kPerPage;  // 9
    static constexpr double kPitchX = 175, kPitchY = 150, kCell = 150;
    static constexpr double kPanelWidth = 600, kPanelHeight = 800;
    static constexpr double kFrame = 150;
    static constexpr size_t kNameBytes = 15;
    static constexpr const char* kAvatarDir = "images/myprofile/avatars/";
    // The title plaque at 0.7 of its picture: above the panel, right of the avatar frame and left of
    // the close button. The name's caption centred 19 below the panel's top edge, above the field.
    static constexpr double kTitleScale = 0.7, kTitleX = 482, kTitleY = 178;
    static constexpr double kCaptionDy = 19;

    explicit MyProfile(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void hide(engine::ScenePhase phase) override;

    void createAvatarThumbnail(const std::string& pathOrId);
    void showAvatarImages(int page);
    void saveProfile();

    const std::string& selected() const { return selected_; }
    int page() const { return page_; }
    engine::TextField* nameField() const { return field_.get(); }

  private:
    App& app_;
    std::string selected_;
    int page_ = 1;
    engine::Ref<engine::Image> thumbnail_;
    engine::Ref<engine::Group> grid_;
    engine::Ref<engine::TextField> field_;
    double frameX_ = 0, frameY_ = 0;
    bool saved_ = false;
};

}  // namespace slots
