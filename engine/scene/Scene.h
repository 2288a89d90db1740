#pragma once
#include <any>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace engine {

class SceneManager;

enum class ScenePhase { Will, Did };

// What a screen is given when it opens: plain data, or the screen's own parameter struct, plus an
// optional completion the screen calls when it is done (the splash's onComplete, for example).
struct SceneParams {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    std::function<void()> onComplete = {};
    std::any typed = {};
    // The screen's own parameters, or null when it was opened with none (or with another kind).
    template <class T>
    const T* as() const {
        return std::any_cast<T>(&typed);
    }
};

// One screen: the full scene or an overlay. The manager owns its view group; the screen builds its
// objects into view() in create() and keeps Refs to them.
class Scene {
  public:
    virtual ~Scene() = default;
    virtual void create(const SceneParams&) {}
    virtual void show(ScenePhase, const SceneParams&) {}
    virtual void hide(ScenePhase) {}
    virtual void destroy() {}

    Group& view() { return *view_; }
    const std::string& name() const { return name_; }
    // For an overlay: the full scene beneath it (null for the full scene itself).
    Scene* parentScene() const { return parent_; }
    SceneManager& manager() const { return *manager_; }
    const SceneParams& params() const { return params_; }
    // Everything the screen schedules or subscribes to belongs here; the manager ends it before
    // destroy(), so no timer, tween or listener of a destroyed screen ever runs.
    Scope& scope() { return scope_; }

  private:
    friend class SceneManager;
    Group* view_ = nullptr;
    Scene* parent_ = nullptr;
    SceneManager* manager_ = nullptr;
    std::string name_;
    SceneParams params_;
    Scope scope_;
};

}  // namespace engine
