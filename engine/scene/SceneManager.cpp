// The full scene lives in sceneLayer_, the overlay in overlayLayer_ above it, each in a view group the
// manager creates and removes. Requests go into queue_ and run in applyPending(), in order; a request
// made while one runs (a screen opening the next from its hide step) simply joins the queue.
// An overlay being replaced or hidden with a fade moves to leaving_ and finishes on its own.
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/display/Display.h"

namespace engine {

SceneManager::SceneManager(Group& sceneLayer, Group& overlayLayer, TweenManager& tweens, const Clock& clock)
    : sceneLayer_(sceneLayer), overlayLayer_(overlayLayer), tweens_(tweens), clock_(clock) {}

SceneManager::~SceneManager() {
    closeAll();
}

void SceneManager::closeAll() {
    queue_.clear();
    // Screens are told they are going so they can let go of sounds and listeners, the overlay
    // first, then those leaving, then the scene beneath them; then each is freed in that order.
    if (overlay_ && overlay_->scene) end(*overlay_->scene);
    for (auto& l : leaving_)
        if (l->scene) end(*l->scene);
    if (scene_) end(*scene_);
    overlay_.reset();
    leaving_.clear();
    pendingDelete_.clear();
    scene_.reset();
}

void SceneManager::end(Scene& scene) {
    scene.scope().end();
    scene.destroy();
}

bool SceneManager::known(const std::string& name) {
    if (has(name)) return true;
    if (missingLog_ && missingNoted_.insert(name).second) missingLog_("screen not in this build: " + name);
    return false;
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
    registry_[name] = std::move(factory);
}

bool SceneManager::has(const std::string& name) const {
    return registry_.count(name) > 0;
}

bool SceneManager::gotoScene(const std::string& name, SceneParams params) {
    if (!known(name)) return false;
    OverlayOptions o;
    o.params = std::move(params);
    queue_.push_back({Request::Kind::Goto, name, std::move(o), std::nullopt, std::nullopt});
    return true;
}

bool SceneManager::showOverlay(const std::string& name, OverlayOptions options) {
    if (!known(name)) return false;
    queue_.push_back({Request::Kind::Show, name, std::move(options), std::nullopt, std::nullopt});
    return true;
}

void SceneManager::hideOverlay(const Scene& screen, std::optional<bool> fade, std::optional<double> time) {
    queue_.push_back({Request::Kind::Hide, {}, {}, fade, time, &screen});
}

void SceneManager::hideOverlay(std::optional<bool> fade, std::optional<double> time) {
    queue_.push_back({Request::Kind::Hide, {}, {}, fade, time});
}

nlohmann::ordered_json SceneManager::getVariable(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? nlohmann::ordered_json() : it->second;
}

std::unique_ptr<Scene> SceneManager::make(const std::string& name, Group& layer, const SceneParams& params) {
    auto scene = registry_.at(name)();
    if (!scene) return nullptr;
    scene->view_ = &newGroup(layer);
    scene->manager_ = this;
    scene->name_ = name;
    scene->params_ = params;
    return scene;
}

void SceneManager::applyPending() {
    if (applying_) return;  // a screen step that queues more work is served by the loop below
    applying_ = true;
    // A screen step that throws ends this call, not scene changes: the rest wait for the next one.
    struct Applying {
        bool& flag;
        ~Applying() { flag = false; }
    } applying{applying_};
    while (!queue_.empty()) {
        Request r = std::move(queue_.front());
        queue_.erase(queue_.begin());
        switch (r.kind) {
            case Request::Kind::Goto: {
                if (overlay_) doHide(*overlay_, false, 0);
                // Overlays still fading out finish now: they must not outlive the scene beneath them.
                while (!leaving_.empty()) {
                    Live* l = leaving_.front().get();
                    if (Group* v = l->view.get()) tweens_.cancelTarget(*v);
                    finishHide(l);
                }
                if (scene_) {
                    scene_->hide(ScenePhase::Will);
                    scene_->hide(ScenePhase::Did);
                    end(*scene_);
                    scene_->view().removeSelf();
                    scene_.reset();
                }
                scene_ = make(r.name, sceneLayer_, r.options.params);
                if (!scene_) break;
                scene_->create(scene_->params_);
                scene_->show(ScenePhase::Will, scene_->params_);
                scene_->show(ScenePhase::Did, scene_->params_);
                break;
            }
            case Request::Kind::Show:
                doShow(r);
                break;
            case Request::Kind::Hide:
                if (r.only && (!overlay_ || overlay_->scene.get() != r.only)) break;
                if (overlay_ && !overlay_->hiding)
                    doHide(*overlay_, r.fade.value_or(overlay_->options.fade),
                           r.time.value_or(overlay_->options.time));
                break;
        }
    }
}

void SceneManager::doShow(Request& r) {
    if (overlay_ && !overlay_->hiding) doHide(*overlay_, false, 0);  // one overlay at a time: replace it
    auto live = std::make_unique<Live>();
    live->options = std::move(r.options);
    live->scene = make(r.name, overlayLayer_, live->options.params);
    if (!live->scene) return;
    live->scene->parent_ = scene_.get();
    Group& view = live->scene->view();
    live->view = &view;
    view.blocksTouchesBelow = live->options.isModal;
    Live* raw = live.get();
    overlay_ = std::move(live);
    Scene& s = *raw->scene;
    s.create(s.params_);
    s.show(ScenePhase::Will, s.params_);
    if (raw->options.fade && raw->options.time > 0) {
        view.alpha = 0;
        TweenParams tp;
        tp.time = raw->options.time;
        tp.onComplete = [this, raw] {
            if (overlay_.get() != raw || raw->hiding) return;
            raw->shown = true;
            raw->scene->show(ScenePhase::Did, raw->scene->params_);
        };
        tweens_.to(view, {.alpha = 1.0}, std::move(tp), clock_.nowMs());
    } else {
        raw->shown = true;
        s.show(ScenePhase::Did, s.params_);
    }
}

void SceneManager::doHide(Live& live, bool fade, double time) {
    live.hiding = true;
    Live* raw = &live;
    if (overlay_.get() == raw) leaving_.push_back(std::move(overlay_));
    // A modal overlay stays modal until it is fully hidden: the scene below answers only then.
    if (Group* v = raw->view.get()) tweens_.cancelTarget(*v);
    raw->scene->hide(ScenePhase::Will);
    Group* v = raw->view.get();
    if (fade && time > 0 && v) {
        TweenParams tp;
        tp.time = time;
        tp.onComplete = [this, raw] { finishHide(raw); };
        tweens_.to(*v, {.alpha = 0.0}, std::move(tp), clock_.nowMs());
    } else {
        finishHide(raw);
    }
}

void SceneManager::finishHide(Live* live) {
    auto it = std::find_if(leaving_.begin(), leaving_.end(), [&](auto& l) { return l.get() == live; });
    if (it == leaving_.end()) return;
    std::unique_ptr<Live> owned = std::move(*it);
    leaving_.erase(it);
    owned->scene->hide(ScenePhase::Did);
    end(*owned->scene);
    if (Group* v = owned->view.get()) v->removeSelf();
    // The screen object itself may be running this very call (a tween completion it owns is not
    // involved, but keep the memory until the frame's end to be safe).
    pendingDelete_.push_back(std::move(owned));
}

}  // namespace engine
