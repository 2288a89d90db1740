#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Tweens.h"
#include "engine/scene/Scene.h"

namespace engine {

struct OverlayOptions {
    bool isModal = false;
    bool fade = false;  // fade in on show, out on hide
    double time = 500;  // fade time in ms
    SceneParams params = {};
};

// One full scene and at most one overlay above it, created by name from a registry. Requests are
// queued and carried out between event steps (applyPending), so a callback that opens or closes a
// screen never destroys the code that is running it.
class SceneManager {
  public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    SceneManager(Group& sceneLayer, Group& overlayLayer, TweenManager& tweens, const Clock& clock);
    ~SceneManager();

    void registerScene(const std::string& name, Factory factory);
    bool has(const std::string& name) const;
    // Where a request for a screen this build does not have is noted, once per name: a typo in a
    // screen's name must not pass silently as "not in this build".
    void setMissingLog(std::function<void(const std::string&)> log) { missingLog_ = std::move(log); }

    bool gotoScene(const std::string& name, SceneParams params = {});        // false: no such scene
    bool showOverlay(const std::string& name, OverlayOptions options = {});  // false: no such overlay
    // Hides the overlay that is up (fading when it was opened with a fade, unless told otherwise).
    void hideOverlay(std::optional<bool> fade = std::nullopt, std::optional<double> time = std::nullopt);
    // Hides `screen` if it is still the overlay that is up when the request runs (a screen closing
    // itself must never close the overlay that replaced it).
    void hideOverlay(const Scene& screen, std::optional<bool> fade = std::nullopt,
                     std::optional<double> time = std::nullopt);

    Scene* currentScene() const { return scene_.get(); }
    Scene* overlay() const { return overlay_ ? overlay_->scene.get() : nullptr; }
    std::string overlayName() const { return overlay_ ? overlay_->scene->name() : std::string(); }
    bool overlayShown() const { return overlay_ && overlay_->shown; }
    bool busy() const { return !queue_.empty(); }

    void applyPending();  // carries out queued requests; the runtime calls it after every event step
    // Ends and frees every screen (the overlay, those leaving, the scene) and drops what is queued,
    // as the manager's end does. For whoever owns what the screens use and goes before the manager:
    // the game's values outlive no screen that holds them.
    void closeAll();
    void releaseHidden() {
        pendingDelete_.clear();
    }  // frees hidden screens; the runtime calls it between frames

    // Scene variables: named app-wide values any screen may read or set.
    void setVariable(const std::string& name, nlohmann::ordered_json value) {
        vars_[name] = std::move(value);
    }
    nlohmann::ordered_json getVariable(const std::string& name) const;

  private:
    struct Live {
        std::unique_ptr<Scene> scene;
        Ref<Group> view;
        OverlayOptions options;
        bool shown = false;
        bool hiding = false;
    };
    struct Request {
        enum class Kind { Goto, Show, Hide } kind;
        std::string name;
        OverlayOptions options;
        std::optional<bool> fade;
        std::optional<double> time;
        const Scene* only = nullptr;  // Hide: only this screen
    };
    std::unique_ptr<Scene> make(const std::string& name, Group& layer, const SceneParams& params);
    void doShow(Request& r);
    void doHide(Live& live, bool fade, double time);
    void finishHide(Live* live);
    bool known(const std::string& name);  // has(name), noting a missing one once
    static void end(Scene& scene);        // ends the screen's scope, then its destroy step

    Group& sceneLayer_;
    Group& overlayLayer_;
    TweenManager& tweens_;
    const Clock& clock_;
    std::map<std::string, Factory> registry_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Live> overlay_;
    std::vector<std::unique_ptr<Live>> leaving_;  // overlays fading out after being replaced or hidden
    std::vector<Request> queue_;
    std::vector<std::unique_ptr<Live>> pendingDelete_;  // hidden screens, freed at the next apply
    std::map<std::string, nlohmann::ordered_json> vars_;
    std::function<void(const std::string&)> missingLog_;
    std::set<std::string> missingNoted_;
    bool applying_ = false;
};

}  // namespace engine
