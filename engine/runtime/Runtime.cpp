#include "engine/runtime/Runtime.h"

#include <cmath>
#include <exception>
#include <utility>

#include "engine/audio/NullAudio.h"
#include "engine/display/Display.h"
#include "engine/net/ScriptedHttpClient.h"
#include "engine/platform/AdStandIns.h"

namespace engine {

namespace {
std::unique_ptr<Clock> makeClock(Runtime::Mode mode) {
    if (mode == Runtime::Mode::Virtual) return std::make_unique<VirtualClock>();
    return std::make_unique<SteadyClock>();
}

// An empty factory and one that returns null both lead to the fallback, so the result is null only
// if the fallback's is.
template <class Service, class Fallback>
std::unique_ptr<Service> make(const Backends::Make<Service>& factory, const PlatformTime& time,
                              Fallback fallback) {
    std::unique_ptr<Service> made = factory ? factory(time) : nullptr;
    if (!made) made = fallback();
    return made;
}
}  // namespace

// Replaces whatever these five fields held. Set b.log first, as three of the services are built
// here with it; the two factories run later, with the runtime's clocks.
void useDesktopPlatform(Backends& b) {
    b.toasts = [](const PlatformTime& t) { return std::make_unique<DesktopToasts>(t.nowMs); };
    b.notifications = [](const PlatformTime& t) {
        return std::make_unique<DesktopNotifications>(t.wallSeconds);
    };
    b.storePopup = std::make_unique<DesktopStorePopup>(b.log);
    b.switches = std::make_unique<DesktopSystemSwitches>(b.log);
    b.installReporter = std::make_unique<DesktopInstallReporter>(b.log);
}

Runtime::Runtime(Mode mode, uint64_t seed, Backends b)
    : clock_(makeClock(mode)),
      wall_(*clock_),
      files_(b.files ? std::move(b.files) : std::make_unique<ScratchFiles>()),
      assets_(std::make_unique<Assets>(*files_, b.log)),
      device_(b.device ? std::move(b.device)
                       : std::make_unique<DeviceInfo>(DeviceValues{}, [this] { return now(); })),
      audio_(b.audio ? std::move(b.audio) : std::make_unique<NullAudio>()),
      http_(b.http ? std::move(b.http) : std::make_unique<ScriptedHttpClient>()),
      webView_(b.webView ? std::move(b.webView) : std::make_unique<ScriptedWebView>()),
      storePopup_(b.storePopup ? std::move(b.storePopup) : std::make_unique<RecordingStorePopup>(b.log)),
      switches_(b.switches ? std::move(b.switches) : std::make_unique<RecordingSystemSwitches>(b.log)),
      install_(b.installReporter ? std::move(b.installReporter)
                                 : std::make_unique<RecordingInstallReporter>(b.log)),
      random_(seed) {
    if (mode == Mode::Virtual) virtual_ = static_cast<VirtualClock*>(clock_.get());
    const PlatformTime time{[this] { return now(); }, [this] { return wall_.now(); }};
    toasts_ = make(b.toasts, time, [&] { return std::make_unique<RecordingToasts>(time.nowMs); });
    notifications_ = make(b.notifications, time,
                          [&] { return std::make_unique<RecordingNotifications>(time.wallSeconds); });
    if (b.adNetworks.empty()) b.adNetworks = adStandIns(AdStandIn::Form::Scripted);
    for (auto& net : b.adNetworks) {
        if (net) adNetworks_.try_emplace(net->name(), std::move(net));
    }
    for (auto& entry : adNetworks_) entry.second->attach(adScreen_);
    stage_.setPictureSizes(assets_.get());
    sceneLayer_ = &newGroup(stage_.root());
    overlayLayer_ = &newGroup(stage_.root());
    systemLayer_ = &newGroup(stage_.root());
    bandLayer_ = &newGroup(stage_.root());
    scenes_ = std::make_unique<SceneManager>(*sceneLayer_, *overlayLayer_, tweens_, *clock_);
    systemUi_ =
        std::make_unique<SystemUi>(*systemLayer_, *bandLayer_, *toasts_, alerts_, *webView_, adScreen_);
    const CallbackErrorHandler onError = [this](std::exception_ptr e, const std::string& where) {
        reportException(e, where);
    };
    timers_.setErrorHandler(onError);
    tweens_.setErrorHandler(onError);
    frames_.setErrorHandler(onError);
    events_.setErrorHandler(onError);
    lifecycle_.setErrorHandler(onError);
    notifications_->setErrorHandler(onError);
}

AdNetwork* Runtime::adNetwork(std::string_view name) {
    const auto it = adNetworks_.find(name);
    return it == adNetworks_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Runtime::adNetworkNames() const {
    std::vector<std::string> out;
    for (const auto& entry : adNetworks_) out.push_back(entry.first);
    return out;
}

Runtime::~Runtime() {
    scenes_.reset();  // screens let go of their objects before the tree goes
    stage_.flushRemoved();
}

void Runtime::reportException(std::exception_ptr error, std::string_view where) {
    if (!error) return;
    if (errors_.report(unhandledErrorFrom(error, where))) return;  // a listener took it: play on
    // Nobody did: the platform's default, the app ends with it. Inside a call into the loop that
    // happens once the call is over, so the sweeps and the frame are left whole first.
    if (!fatal_) fatal_ = error;
    if (entryDepth_ == 0) endIfFatal();
}

void Runtime::endIfFatal() {
    if (fatal_) std::rethrow_exception(std::exchange(fatal_, nullptr));
}

// Every call from outside that runs game code comes through here. Calls made from inside one (a
// callback that settles scenes) run plain: the outer call's catch is theirs.
template <class F>
void Runtime::entry(const char* where, F&& f) {
    if (entryDepth_ > 0) {
        std::forward<F>(f)();
        return;
    }
    {
        struct Depth {
            int& depth;
            ~Depth() { depth = 0; }  // even when reporting itself fails
        } depth{entryDepth_ = 1};
        try {
            std::forward<F>(f)();
        } catch (...) {
            reportException(std::current_exception(), where);
        }
    }
    endIfFatal();
}

void Runtime::settle() {
    entry("scene change", [this] {
        scenes_->applyPending();
        // An event delivered from outside the loop (a touch, a key, the life cycle) is done: its work
        // is flushed now. Within a frame the flush waits for the frame's end.
        if (!inFrame_) flush();
    });
}

void Runtime::flush() {
    flushHooks_.forEach([](auto& fn) { fn(); });
}

void Runtime::runFrame(double nowMs) {
    // Each step is caught on its own, so that one that throws never keeps the others from their
    // frame. Those below that call back into the game hand a half-done delivery to the next frame
    // (a reply, a notification not yet delivered stays queued).
    auto step = [this](const char* where, auto&& f) {
        try {
            f();
        } catch (...) {
            reportException(std::current_exception(), where);
        }
    };
    step("save", [&] { flush(); });  // anything asked for since the last frame
    inFrame_ = true;
    struct FrameEnd {
        bool& inFrame;
        ~FrameEnd() { inFrame = false; }
    } frameEnd{inFrame_};
    ++frameCount_;
    // Replies and deliveries from outside come first, so that a frame's timers see their effects.
    step("network reply", [&] { http_->poll(); });
    step("sound", [&] { audio_->update(); });
    step("web view", [&] { webView_->update(); });
    step("notification", [&] { notifications_->deliverDue(wall_.now()); });
    for (auto& entry : adNetworks_) step("ad network", [&] { entry.second->update(nowMs); });
    step("scene change", [&] { settle(); });
    timers_.update(nowMs);  // the sweeps catch for themselves and report once they are done
    step("scene change", [&] { settle(); });
    tweens_.update(nowMs);
    step("scene change", [&] { settle(); });
    frames_.tick(nowMs);
    step("scene change", [&] { settle(); });
    step("system interface", [&] { systemUi_->sync(nowMs); });
    step("scene change", [&] { scenes_->releaseHidden(); });
    stage_.flushRemoved();
    step("save", [&] { flush(); });
}

void Runtime::stepFrame() {
    // Frame times are exact multiples of 1000/60 so long runs do not drift.
    const double next = (static_cast<double>(frameCount_) + 1) * kFrameMs;
    if (virtual_) virtual_->set(next);
    entry("frame", [&] { runFrame(clock_->nowMs()); });
}

void Runtime::advance(double ms) {
    const double target = clock_->nowMs() + ms;
    while ((static_cast<double>(frameCount_) + 1) * kFrameMs <= target + 1e-6) stepFrame();
}

void Runtime::frameAt(double nowMs) {
    entry("frame", [&] { runFrame(nowMs); });
}

void Runtime::touch(TouchPhase phase, double x, double y, int id) {
    entry("touch", [&] {
        stage_.touch(phase, x, y, id);
        settle();
    });
}

void Runtime::setBand(double canvasUnits) {
    band_ = std::isfinite(canvasUnits) && canvasUnits > 0 ? canvasUnits : 0;
    systemUi_->setBand(band_);  // what stands in the band follows at the next frame
}

void Runtime::tap(double x, double y) {
    touch(TouchPhase::Began, x, y);
    touch(TouchPhase::Ended, x, y);
}

void Runtime::drag(double x1, double y1, double x2, double y2, double durationMs) {
    touch(TouchPhase::Began, x1, y1);
    // 100 ms gives 6 steps, so a drag from x 0 to 60 moves to 10, 20 and so on up to 60, with a
    // frame before each move. A duration of 0 still gives one step, which also keeps the division
    // below valid.
    const int steps = std::max(1, static_cast<int>(std::round(durationMs / kFrameMs)));
    for (int i = 1; i <= steps; ++i) {
        stepFrame();
        const double t = static_cast<double>(i) / steps;
        touch(TouchPhase::Moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    touch(TouchPhase::Ended, x2, y2);
}

bool Runtime::typeText(const std::string& utf8) {
    KeyboardTarget* field = stage_.keyboardFocus();
    if (!field) return false;
    entry("text input", [&] {
        field->insertText(utf8);
        settle();
    });
    return true;
}

bool Runtime::key(const std::string& name) {
    bool handled = false;
    entry("key", [&] {
        if (KeyboardTarget* field = stage_.keyboardFocus();
            field && (name == "backspace" || name == "return")) {
            handled = true;
            if (name == "backspace")
                field->deleteBackward();
            else
                field->submit();
        } else {
            handled = keyListeners_.forEachNewestUntil([&](auto& fn) { return fn(name); });
        }
        settle();
    });
    return handled;
}

void Runtime::emitLifecycle(LifecycleEvent e) {
    entry("life cycle", [&] {
        lifecycle_.emit(e);
        settle();  // flushes too: the phone may end a suspended app without a word
    });
}

void Runtime::suspend() {
    if (suspended_) return;
    // Set before the event, so listeners already see suspended() as true and a repeated call is
    // ignored.
    suspended_ = true;
    emitLifecycle(LifecycleEvent::Suspend);
}

void Runtime::resume() {
    if (!suspended_) return;
    suspended_ = false;
    emitLifecycle(LifecycleEvent::Resume);
}

void Runtime::exit() {
    if (exitRequested_) return;
    emitLifecycle(LifecycleEvent::Exit);
    // Set after the event, unlike the suspend flag: a loop watching exitRequested() sees it only
    // once the listeners have run and their scene requests are settled.
    exitRequested_ = true;
}

}  // namespace engine
