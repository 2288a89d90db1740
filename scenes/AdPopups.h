#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "machine/MachineIds.h"

namespace slots {

struct App;

// Registers the two advert overlays: the watch-a-video offer "scenes.adPopup", which the machine's
// round end raises, and the house-ad popup "scenes.adPromote", ready for whoever opens it.
void registerAdPopups(engine::SceneManager& scenes, App& app);

// "scenes.adPopup": five minutes of double credits or 20 free spins, chosen by tapping one half of the
// artwork, for watching a video. The reward comes 1.5 s after the choice whether or not a video plays;
// the next offer waits six minutes after a choice and ten after "no thanks".
class AdPopup final : public engine::Scene {
  public:
    static constexpr double kRewardAfterMs = 1500;
    static constexpr double kAfterChoiceSeconds = 360, kAfterDeclineSeconds = 600;
    // The reward a tap at canvas (x, y) on the artwork picks, inside strict bounds; nothing elsewhere.
    static std::optional<PowerupKind> zoneAt(double x, double y);

    explicit AdPopup(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

  private:
    void choose(PowerupKind reward);
    void decline();
    void close();
    App& app_;
    bool closing_ = false;
};

// "scenes.adPromote": the house ad for the package the server's configuration names (read once, the
// first time the popup opens in a run with one named). With the configuration's picture in the documents
// folder it shows that picture (a tap accepts, the X declines); otherwise a panel with the question and two
// buttons. Accepting opens the store page and pays the house-ad reward a second later; declining
// closes the offer for good.
class AdPromotePopup final : public engine::Scene {
  public:
    static constexpr const char* kDefaultMessage =
        "Download our latest app and earn DOUBLE CREDITS for 1 full hour plus 10,000 FREE CREDITS?";
    using PackageOnce = std::shared_ptr<std::optional<std::string>>;

    AdPromotePopup(App& app, PackageOnce package) : app_(app), package_(std::move(package)) {}
    void create(const engine::SceneParams& params) override;
    void launchAppStore();  // accept
    void decline();

  private:
    void imageForm(const std::string& image, const std::string& filename);
    void textForm(const std::string& message);
    void closeSoon();
    void close();
    App& app_;
    PackageOnce package_;
    std::string packageID_;
    bool closing_ = false;
};

}  // namespace slots
