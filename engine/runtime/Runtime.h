#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameTicks.h"
#include "engine/core/Random.h"
#include "engine/core/Timers.h"
#include "engine/core/Tweens.h"
#include "engine/display/Stage.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Alerts.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Files.h"
#include "engine/platform/InstallReporter.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/StorePopup.h"
#include "engine/platform/SystemSwitches.h"
#include "engine/platform/Toasts.h"
#include "engine/platform/UnhandledErrors.h"
#include "engine/platform/WebView.h"
#include "engine/runtime/SystemUi.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// The backends a runtime runs on. Whatever is left empty gets its quiet form: no sound, a network
// that answers every request with a transport error, a scripted web view, a scratch documents folder.
struct Backends {
    std::unique_ptr<Files> files;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<WebView> webView;
    LogSink log;  // where desktop services (and the assets service) write their notes
};

// Owns the core services and the platform services and runs the single event loop. Each frame, in this order:
// queued replies and deliveries, due timers, tween steps, frame ticks; queued scene changes are carried
// out after each of those steps, and removed objects are freed at the frame's end (the stage holds them).
// Input is delivered between frames. In virtual mode time moves only through advance()/stepFrame(); in
// real-time mode the desktop loop calls frameAt() with the steady clock.
class Runtime {
  public:
    static constexpr double kFrameMs = 1000.0 / 60.0;
    enum class Mode { Virtual, RealTime };
    using KeyListener = std::function<bool(const std::string& key)>;  // true: handled

    explicit Runtime(Mode mode = Mode::Virtual, uint64_t seed = 1, Backends backends = {});
    ~Runtime();

    const Clock& clock() const { return *clock_; }
    double now() const { return clock_->nowMs(); }
    WallClock& wallClock() { return wall_; }
    Random& random() { return random_; }
    TimerManager& timers() { return timers_; }
    TweenManager& tweens() { return tweens_; }
    FrameTicks& frames() { return frames_; }
    AppEvents& events() { return events_; }
    Stage& stage() { return stage_; }
    SceneManager& scenes() { return *scenes_; }
    Group& sceneLayer() { return *sceneLayer_; }
    Group& overlayLayer() { return *overlayLayer_; }
    Group& systemLayer() { return *systemLayer_; }  // toasts, alerts, developer tools: above everything

    // Platform services.
    Files& files() { return *files_; }
    // Pictures, fonts, sounds and particle descriptions, read through files() and cached; the stage
    // asks it for picture sizes.
    Assets& assets() { return *assets_; }
    DeviceInfo& device() { return *device_; }
    AudioDevice& audio() { return *audio_; }
    HttpClient& http() { return *http_; }
    WebView& webView() { return *webView_; }
    Toasts& toasts() { return toasts_; }
    Alerts& alerts() { return alerts_; }
    Notifications& notifications() { return notifications_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    UnhandledErrors& errors() { return errors_; }
    StorePopup& storePopup() { return storePopup_; }
    SystemSwitches& switches() { return switches_; }
    InstallReporter& installReporter() { return install_; }

    // Shorthands that read the clock for the caller.
    Timer after(double delayMs, TimerManager::Callback cb) {
        return timers_.after(now(), delayMs, std::move(cb));
    }
    Timer every(double periodMs, int iterations, TimerManager::Callback cb) {
        return timers_.every(now(), periodMs, iterations, std::move(cb));
    }
    TweenHandle tween(TweenTarget& target, const TweenProps& props, TweenParams params) {
        return tweens_.to(target, props, std::move(params), now());
    }

    // The loop.
    void stepFrame();            // virtual mode: one frame of 1000/60 ms
    void advance(double ms);     // virtual mode: every frame due within ms
    void frameAt(double nowMs);  // real-time mode: run the frame for this moment
    uint64_t frameCount() const { return frameCount_; }

    // Input, as a player gives it.
    void touch(TouchPhase phase, double x, double y, int id = 0);
    void tap(double x, double y);
    void drag(double x1, double y1, double x2, double y2, double durationMs);  // virtual mode: time passes
    bool key(const std::string& name);  // "back", ...; false when nobody handled it
    void suspend();
    void resume();
    void exit();
    bool exitRequested() const { return exitRequested_; }
    bool suspended() const { return suspended_; }

    uint64_t addKeyListener(KeyListener fn) {
        keyListeners_.push_back({nextKeyId_, std::move(fn)});
        return nextKeyId_++;
    }
    void removeKeyListener(uint64_t id) {
        std::erase_if(keyListeners_, [id](const auto& k) { return k.first == id; });
    }
    void settle();  // carries out queued scene requests; call after delivering an event from outside

  private:
    void runFrame(double nowMs);

    void emitLifecycle(LifecycleEvent e);

    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_ = nullptr;
    WallClock wall_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<DeviceInfo> device_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<WebView> webView_;
    Toasts toasts_;
    Alerts alerts_;
    Notifications notifications_;
    Lifecycle lifecycle_;
    UnhandledErrors errors_;
    StorePopup storePopup_;
    SystemSwitches switches_;
    InstallReporter install_;
    Random random_;
    TimerManager timers_;
    TweenManager tweens_;
    FrameTicks frames_;
    AppEvents events_;
    Stage stage_;
    Group* sceneLayer_;
    Group* overlayLayer_;
    Group* systemLayer_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<SystemUi> systemUi_;
    std::vector<std::pair<uint64_t, KeyListener>> keyListeners_;
    uint64_t nextKeyId_ = 1;
    uint64_t frameCount_ = 0;
    bool exitRequested_ = false;
    bool suspended_ = false;
};

}  // namespace engine
