// The contract every minigame keeps with the machine. A game owns only its view and its scope; the
// base keeps the prize, the ids of the sounds it registered and whether it has paid, so that the
// guard is released and the prize reaches the chain once, when the overlay is fully hidden — whether
// the game closed itself or another overlay replaced it.
#include "minigames/Minigame.h"

#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/Events.h"
#include "engine/runtime/Runtime.h"
#include "machine/Machine.h"
#include "utilities/PopupKit.h"

namespace slots {

Minigame::Minigame(App& app, std::string name) : app_(app), name_(std::move(name)) {}

void Minigame::create(const engine::SceneParams&) {
    level_ = app_.storeTable.level();
    build();
}

void Minigame::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Did || paid_) return;
    paid_ = true;
    hidden();
    if (app_.sounds)
        for (const std::string& id : sounds_) app_.sounds->removeSound(id);
    sounds_.clear();
    if (Machine* m = machine()) {
        m->state().boolean.isInMinigame = false;
        m->runPayout(prize_);
    }
}

std::string Minigame::path(const std::string& file) const {
    return "minigames/" + name_ + "/" + file;
}

std::string Minigame::imagePath(const std::string& file) const {
    return path("images/" + file);
}

std::string Minigame::soundPath(const std::string& id) const {
    const std::string ext = app_.sounds ? app_.sounds->fileType() : (app_.OS == "ios" ? "mp3" : "ogg");
    return path("sounds/" + id + "." + ext);
}

void Minigame::setPrize(double credits) {
    prize_ = std::isfinite(credits) && credits > 0 ? std::floor(credits) : 0;
}

void Minigame::addSound(const std::string& id, int channel) {
    if (!app_.sounds) return;
    app_.sounds->addSound(id, soundPath(id), channel);
    sounds_.insert(id);
}

void Minigame::addStream(const std::string& id, int channel) {
    if (!app_.sounds) return;
    app_.sounds->addStream(id, soundPath(id), channel);
    sounds_.insert(id);
}

void Minigame::addMusic(const std::string& id, int channel) {
    if (!app_.sounds) return;
    app_.sounds->addMusic(id, soundPath(id), channel);
    sounds_.insert(id);
}

void Minigame::playSound(const std::string& id, int plays) {
    if (app_.sounds) app_.sounds->playSound(id, plays);
}

void Minigame::stopSound(const std::string& id) {
    if (app_.sounds) app_.sounds->stopSound(id);
}

void Minigame::hideBanner() {
    app_.rt.events().emit(kAdListener, AdListenerEvent{"banner", "hide"});
}

void Minigame::close(std::optional<bool> fade) {
    if (closing_) return;
    closing_ = true;
    manager().hideOverlay(*this, fade);
}

engine::ListenerRef Minigame::everyStep(std::function<bool()> step) {
    struct Steps {
        double startMs;
        int64_t taken = 0;
        std::function<bool()> step;
        engine::ListenerRef self;
    };
    auto s = std::make_shared<Steps>(Steps{app_.rt.now(), 0, std::move(step), {}});
    // Steps are counted from the start, not summed from frame times, so rounding never gains or
    // loses one over a long run.
    s->self = app_.rt.onFrame(scope(), [s](const engine::FrameEvent& e) {
        const auto due =
            static_cast<int64_t>(std::floor((e.timeMs - s->startMs) / engine::Runtime::kFrameMs + 1e-6));
        int64_t owed = due - s->taken;
        if (owed > kMaxStepsPerFrame) {
            // A stall (the app was away): what is beyond one frame's worth is dropped, not caught up.
            s->startMs += static_cast<double>(owed - kMaxStepsPerFrame) * engine::Runtime::kFrameMs;
            owed = kMaxStepsPerFrame;
        }
        for (int64_t i = 0; i < owed; ++i) {
            ++s->taken;
            if (!s->step()) {
                s->self.cancel();
                return;
            }
        }
    });
    return s->self;
}

Machine* Minigame::machine() const {
    return machineBelow(*this);
}

}  // namespace slots
