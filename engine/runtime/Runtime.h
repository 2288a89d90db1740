#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameTicks.h"
#include "engine/core/Random.h"
#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/core/Tweens.h"
#include "engine/display/Stage.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AdScreen.h"
#include "engine/platform/Alerts.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Files.h"
#include "engine/platform/InstallReporter.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/PlatformTime.h"
#include "engine/platform/StorePopup.h"
#include "engine/platform/SystemSwitches.h"
#include "engine/platform/Toasts.h"
#include "engine/platform/UnhandledErrors.h"
#include "engine/platform/WebView.h"
#include "engine/runtime/SystemUi.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// The backends a runtime runs on. Whatever is left empty gets its quiet form: no sound, a network
// that answers every request with a transport error, a scripted web view, a scratch documents folder,
// the recording forms of the platform services (logging to `log`) and the scripted stand-ins of the
// four ad networks the game uses (kGameAdNetworks). Services that keep time are made by a factory, which the
// runtime calls with its own clocks.
struct Backends {
    template <class Service>
    using Make = std::function<std::unique_ptr<Service>(const PlatformTime&)>;

    std::unique_ptr<Files> files;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<WebView> webView;
    Make<Toasts> toasts;
    Make<Notifications> notifications;
    std::unique_ptr<StorePopup> storePopup;
    std::unique_ptr<SystemSwitches> switches;
    std::unique_ptr<InstallReporter> installReporter;
    std::vector<std::unique_ptr<AdNetwork>> adNetworks;  // one per name(); a repeated name is dropped
    LogSink log;  // where desktop services (and the assets service) write their notes
};

// Fills `b` with the desktop forms of the platform services (toasts drawn, notifications on the wall
// clock, the store popup, switches and install report logged to b.log). Ad networks are the caller's.
void useDesktopPlatform(Backends& b);

// Owns the core services and the platform services and runs the single event loop. Each frame, in this order:
// queued replies and deliveries, due timers, tween steps, frame ticks; queued scene changes are carried
// out after each of those steps, and removed objects are freed at the frame's end (the stage holds them).
// Input is delivered between frames. In virtual mode time moves only through advance()/stepFrame(); in
// real-time mode the desktop loop calls frameAt() with the steady clock.
// An exception that a game callback lets out is caught by the loop (each sweep finishes first) and
// reported to errors(); when a listener declares it handled the game carries on, otherwise the app
// ends with it: the frame, or the touch, key or event being delivered, completes, and then the
// exception is thrown on out of the call that entered the loop.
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
    // Looks (particles, sparkles, reel fillers, flight times) draw from this one, so that how a
    // frame looks never shifts the draws that decide spins; start-up seeds it from random().
    Random& cosmeticRandom() { return cosmetic_; }
    TimerManager& timers() { return timers_; }
    TweenManager& tweens() { return tweens_; }
    FrameTicks& frames() { return frames_; }
    AppEvents& events() { return events_; }
    Stage& stage() { return stage_; }
    SceneManager& scenes() { return *scenes_; }
    Group& sceneLayer() { return *sceneLayer_; }
    Group& overlayLayer() { return *overlayLayer_; }
    Group& systemLayer() { return *systemLayer_; }  // toasts, alerts, developer tools: above everything
    // The output's band below the canvas (see Letterbox::forOutput): what stands there (the banner
    // advert when the band holds it) lies in stage coordinates from y = 1280 to 1280 + band. The shell
    // sets the band from its output's size; 0, the default, is none (headless runs, a 9:16 output).
    Group& bandLayer() { return *bandLayer_; }
    void setBand(double canvasUnits);
    double band() const { return band_; }

    // Platform services.
    Files& files() { return *files_; }
    // Pictures, fonts, sounds and particle descriptions, read through files() and cached; the stage
    // asks it for picture sizes.
    Assets& assets() { return *assets_; }
    DeviceInfo& device() { return *device_; }
    AudioDevice& audio() { return *audio_; }
    HttpClient& http() { return *http_; }
    WebView& webView() { return *webView_; }
    Toasts& toasts() { return *toasts_; }
    Alerts& alerts() { return alerts_; }
    Notifications& notifications() { return *notifications_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    UnhandledErrors& errors() { return errors_; }
    StorePopup& storePopup() { return *storePopup_; }
    SystemSwitches& switches() { return *switches_; }
    InstallReporter& installReporter() { return *install_; }
    AdNetwork* adNetwork(std::string_view name);      // null for a network this run does not have
    std::vector<std::string> adNetworkNames() const;  // in name order
    // A network in its own terms (AdMob, AppLovin, Chartboost, GenericAds); null when this run has no
    // network of that name, or it is not of that kind.
    template <class Network>
    Network* adNetworkAs(std::string_view name) {
        return dynamic_cast<Network*>(adNetwork(name));
    }
    AdScreen& adScreen() { return adScreen_; }  // the desktop's test adverts, drawn by the system layer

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

    // The same, owned by `scope`: each ends, silently, when the scope ends. Screens and their parts
    // schedule through these, so nothing of theirs runs once they are gone.
    Timer after(const Scope& scope, double delayMs, TimerManager::Callback cb) {
        return timers_.after(now(), delayMs, std::move(cb), scope.token());
    }
    Timer every(const Scope& scope, double periodMs, int iterations, TimerManager::Callback cb) {
        return timers_.every(now(), periodMs, iterations, std::move(cb), scope.token());
    }
    TweenHandle tween(const Scope& scope, TweenTarget& target, const TweenProps& props, TweenParams params) {
        return tweens_.to(target, props, std::move(params), now(), scope.token());
    }
    Sequence sequence(const Scope& scope, TweenTarget& target, std::string tag = {}) {
        return tweens_.sequence(target, now(), std::move(tag), scope.token());
    }
    ListenerRef onFrame(const Scope& scope, FrameTicks::Listener fn) {
        return frames_.add(std::move(fn), scope.token()).release();
    }
    ListenerRef onKey(const Scope& scope, KeyListener fn) {
        return keyListeners_.add(std::move(fn), scope.token()).release();
    }
    ListenerRef onLifecycle(const Scope& scope, Lifecycle::Listener fn) {
        return lifecycle_.addListener(std::move(fn), scope.token()).release();
    }
    template <class T>
    ListenerRef on(const Scope& scope, const std::string& name, std::function<void(const T&)> fn) {
        return events_.on<T>(name, std::move(fn), scope.token()).release();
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
    // "back", ...; false when nobody handled it. While a text field has the keyboard, "backspace"
    // and "return" are the field's.
    bool key(const std::string& name);
    // Text the player typed (UTF-8), into the text field that has the keyboard; false when none has.
    bool typeText(const std::string& utf8);
    bool textInputActive() const { return stage_.keyboardFocus() != nullptr; }  // the keyboard is up
    void suspend();
    void resume();
    void exit();
    bool exitRequested() const { return exitRequested_; }
    bool suspended() const { return suspended_; }

    // The newest key listener hears a key first, as screens stack; the first to answer true ends it.
    Subscription addKeyListener(KeyListener fn) { return keyListeners_.add(std::move(fn)); }
    // Carries out queued scene requests (and flushes); call after delivering an event from outside.
    void settle();
    // An exception caught from a game callback: reported, and unless handled, the app ends with it.
    void reportException(std::exception_ptr error, std::string_view where);
    // Work gathered over a frame and done once (the player record's save): the hooks run when a
    // frame's work is done and before the next frame's begins, and when an event delivered from
    // outside the loop has been handled (settle(): a touch, a key, suspend, resume, exit). flush()
    // runs them now.
    Subscription addFlushHook(std::function<void()> fn) { return flushHooks_.add(std::move(fn)); }
    void flush();

  private:
    void runFrame(double nowMs);
    template <class F>
    void entry(const char* where, F&& f);
    void endIfFatal();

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
    std::unique_ptr<Toasts> toasts_;
    Alerts alerts_;
    std::unique_ptr<Notifications> notifications_;
    Lifecycle lifecycle_;
    UnhandledErrors errors_;
    std::unique_ptr<StorePopup> storePopup_;
    std::unique_ptr<SystemSwitches> switches_;
    std::unique_ptr<InstallReporter> install_;
    AdScreen adScreen_;
    std::map<std::string, std::unique_ptr<AdNetwork>, std::less<>> adNetworks_;  // pumped in name order
    Random random_;
    Random cosmetic_;
    TimerManager timers_;
    TweenManager tweens_;
    FrameTicks frames_;
    AppEvents events_;
    Stage stage_;
    Group* sceneLayer_;
    Group* overlayLayer_;
    Group* systemLayer_;
    Group* bandLayer_;
    double band_ = 0;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<SystemUi> systemUi_;
    ListenerList<bool(const std::string&)> keyListeners_;
    ListenerList<void()> flushHooks_;
    uint64_t frameCount_ = 0;
    bool exitRequested_ = false;
    bool suspended_ = false;
    int entryDepth_ = 0;        // inside a call that entered the loop (a frame, a touch, ...)
    std::exception_ptr fatal_;  // an error nobody handled: thrown on once that call is over
    bool inFrame_ = false;      // settle() leaves the flush to the frame's end
};

}  // namespace engine
