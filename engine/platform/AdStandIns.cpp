// The shared core keeps, per ad type, whether an advert is cached and whether the next load fills;
// loads wait in `loading_` until their due time and events in `events_` until theirs, and update()
// settles the loads first and then hands out, in order, the events that were due when it began. A
// listener that loads or shows from inside its callback hears the answer on a later update, as on
// the phone. The networks' own words live in the small said*() functions of each stand-in.
#include "engine/platform/AdStandIns.h"

#include "engine/core/CallbackErrors.h"

namespace engine {

void AdStandIn::note(const std::string& call) {
    calls_.push_back(call);
    if (calls_.size() > kMaxCalls) calls_.pop_front();
    if (log_) log_("ads " + network_ + ": " + call);
}

void AdStandIn::setFills(const std::string& adType, bool fills, std::string failure) {
    Slot& s = slots_[adType];
    s.fills = fills;
    s.failure = std::move(failure);
}

void AdStandIn::makeReady(const std::string& adType) {
    slots_[adType].ready = true;
}

void AdStandIn::makeUnready(const std::string& adType) {
    slots_[adType].ready = false;
}

void AdStandIn::fillAll() {
    for (const std::string& t : adTypes()) {
        setFills(t, true);
        if (!started_ || ready(t)) continue;  // an SDK that is not running caches nothing
        slots_[t].ready = true;
        saidLoaded(t);
    }
}

void AdStandIn::failAll(const std::string& failure) {
    for (const std::string& t : adTypes()) {
        setFills(t, false, failure);
        makeUnready(t);
    }
}

bool AdStandIn::fills(const std::string& adType) const {
    const auto it = slots_.find(adType);
    return it == slots_.end() || it->second.fills;
}

double AdStandIn::loadDelayMs() const {
    return loadDelayMs_ ? *loadDelayMs_ : form_ == Form::Desktop ? kDesktopFillMs : 0;
}

bool AdStandIn::ready(const std::string& adType) const {
    const auto it = slots_.find(adType);
    return it != slots_.end() && it->second.ready;
}

AdEvent AdStandIn::event() const {
    AdEvent e;
    e.provider = network_;
    return e;
}

void AdStandIn::queue(AdEvent e, double afterMs) {
    events_.push_back({nowMs_ + afterMs, std::move(e)});
}

void AdStandIn::send(AdEvent e, double afterMs) {
    queue(std::move(e), afterMs);
}

void AdStandIn::begin(const std::string& appId, AdListener listener) {
    listener_ = std::move(listener);
    started_ = true;
    startedWith_ = appId;
    saidInit();
}

void AdStandIn::askLoad(const std::string& adType) {
    if (!started_) return;  // the SDK answers nothing before it is started
    loading_.push_back({nowMs_ + loadDelayMs(), adType});
}

void AdStandIn::present(const std::string& adType) {
    if (!started_) return;
    if (adType == "banner") {
        if (!ready(adType)) return saidNotShown(adType, "No banner loaded");
        banner_ = true;
        if (screen_) screen_->showBanner(label_ + " test banner");
        return saidShown(adType);
    }
    if (fullScreen_) return saidNotShown(adType, "An advert is showing already");
    if (!ready(adType)) return saidNotShown(adType, "No ad loaded");
    slots_[adType].ready = false;  // a full-screen advert is used up by showing it
    fullScreen_ = adType;
    clicked_ = false;
    if (screen_) {
        AdScreen::FullScreen shown;
        shown.network = label_;
        shown.kind = isVideo(adType) ? "video" : "interstitial";
        shown.shownAtMs = nowMs_;
        shown.countdownMs = isVideo(adType) ? kDesktopVideoMs : 0;
        shown.onClose = [this](bool watched) { closeShown(watched); };
        shown.onClick = [this] { clickShown(); };
        fullScreenId_ = screen_->showFullScreen(std::move(shown));
    }
    saidShown(adType);
}

void AdStandIn::dismissBanner() {
    banner_ = false;
    if (screen_) screen_->hideBanner();
}

void AdStandIn::closeShown(bool watchedToEnd) {
    if (!fullScreen_) return;
    const std::string adType = *fullScreen_;
    fullScreen_.reset();
    if (screen_) screen_->remove(fullScreenId_);
    saidClosed(adType, watchedToEnd, clicked_);
}

void AdStandIn::clickShown() {
    if (!fullScreen_) return;
    clicked_ = true;
    saidClicked(*fullScreen_);
}

void AdStandIn::pump(double nowMs) {
    nowMs_ = nowMs;
    while (!loading_.empty() && loading_.front().dueMs <= nowMs) {
        const std::string adType = loading_.front().adType;
        loading_.pop_front();
        Slot& s = slots_[adType];
        if (s.fills) {
            s.ready = true;
            saidLoaded(adType);
        } else {
            saidFailed(adType, s.failure);
        }
    }
    // Only the events queued before this walk began; those a listener raises wait for a later one.
    // A listener that throws loses neither the events after it nor those not yet due: the first
    // exception comes out once the walk is done, for the runtime to report.
    size_t n = events_.size();
    std::deque<Due> later;
    CaughtErrors errors("ad network");
    while (n-- > 0 && !events_.empty()) {
        Due d = std::move(events_.front());
        events_.pop_front();
        if (d.dueMs > nowMs) {
            later.push_back(std::move(d));
            continue;
        }
        if (listener_) errors.run([&] { listener_(d.event); });
    }
    for (auto it = later.rbegin(); it != later.rend(); ++it) events_.push_front(std::move(*it));
    errors.deliver(nullptr);
}

// AdMob: phases and ad types, a reward before the close of a rewarded video watched to its end.

AdEvent AdMobStandIn::phase(const std::string& phase, const std::string& adType) const {
    AdEvent e = event();
    e.phase = phase;
    e.type = adType;
    return e;
}

void AdMobStandIn::init(const std::string& appId, AdListener listener) {
    note("init " + appId);
    begin(appId, std::move(listener));
}

void AdMobStandIn::load(const std::string& adType, const std::string& adUnitId) {
    note("load " + adType + " " + adUnitId);
    askLoad(adType);
}

void AdMobStandIn::show(const std::string& adType, const std::string& yAlign) {
    note("show " + adType + (adType == "banner" ? " " + yAlign : ""));
    present(adType);
}

void AdMobStandIn::hide() {
    note("hide");
    dismissBanner();
}

void AdMobStandIn::saidInit() {
    queue(phase("init", ""));
}
void AdMobStandIn::saidLoaded(const std::string& adType) {
    queue(phase("loaded", adType));
}
void AdMobStandIn::saidFailed(const std::string& adType, const std::string& why) {
    AdEvent e = phase("failed", adType);
    e.isError = true;
    e.response = why;
    queue(std::move(e));
}
void AdMobStandIn::saidShown(const std::string& adType) {
    queue(phase("displayed", adType));
}
void AdMobStandIn::saidClosed(const std::string& adType, bool watchedToEnd, bool) {
    if (adType == "rewardedVideo" && watchedToEnd) queue(phase("reward", adType));
    queue(phase("closed", adType));
}
void AdMobStandIn::saidClicked(const std::string& adType) {
    queue(phase("clicked", adType));
}

// AppLovin: one interstitial slot; a closed advert is "hidden".

AdEvent AppLovinStandIn::phase(const std::string& phase, const std::string& adType) const {
    AdEvent e = event();
    e.phase = phase;
    e.type = adType;
    return e;
}

void AppLovinStandIn::init(const std::string& sdkKey, bool verboseLogging, AdListener listener) {
    note(std::string("init") + (verboseLogging ? " verbose" : ""));  // the key stays out of the log
    verbose_ = verboseLogging;
    begin(sdkKey, std::move(listener));
}

void AppLovinStandIn::load(const std::string& adType) {
    note("load " + adType);
    askLoad("interstitial");
}

void AppLovinStandIn::show(const std::string& adType) {
    note("show " + adType);
    present("interstitial");
}

void AppLovinStandIn::saidInit() {
    queue(phase("init", ""));
}
void AppLovinStandIn::saidLoaded(const std::string& adType) {
    queue(phase("loaded", adType));
}
void AppLovinStandIn::saidFailed(const std::string& adType, const std::string& why) {
    AdEvent e = phase("failed", adType);
    e.isError = true;
    e.response = why;
    queue(std::move(e));
}
void AppLovinStandIn::saidShown(const std::string& adType) {
    queue(phase("displayed", adType));
}
void AppLovinStandIn::saidClosed(const std::string& adType, bool, bool) {
    queue(phase("hidden", adType));
}
void AppLovinStandIn::saidClicked(const std::string& adType) {
    queue(phase("clicked", adType));
}

// Chartboost: events named "chartboost" with no provider; "willDisplay" comes before "displayed".

AdEvent ChartboostStandIn::phase(const std::string& phase, const std::string& adType) const {
    AdEvent e;
    e.name = "chartboost";
    e.phase = phase;
    e.type = adType;
    return e;
}

void ChartboostStandIn::init(const std::string& appId, const std::string& appSignature, AdListener listener) {
    note("init " + appId);  // the signature is a secret: neither noted nor kept
    hadSignature_ = !appSignature.empty();
    begin(appId, std::move(listener));
}

void ChartboostStandIn::load(const std::string& adType) {
    note("load " + adType);
    askLoad(adType);
}

void ChartboostStandIn::show(const std::string& adType) {
    note("show " + adType);
    present(adType);
}

void ChartboostStandIn::saidInit() {
    queue(phase("init", ""));
}
void ChartboostStandIn::saidLoaded(const std::string& adType) {
    queue(phase("loaded", adType));
}
void ChartboostStandIn::saidFailed(const std::string& adType, const std::string& why) {
    AdEvent e = phase("failed", adType);
    e.isError = true;
    e.response = why;
    queue(std::move(e));
}
void ChartboostStandIn::saidShown(const std::string& adType) {
    queue(phase("willDisplay", adType));
    queue(phase("displayed", adType));
}
void ChartboostStandIn::saidClosed(const std::string& adType, bool, bool) {
    queue(phase("closed", adType));
}
void ChartboostStandIn::saidClicked(const std::string& adType) {
    queue(phase("clicked", adType));
}

// Vungle: what happened is the event's type; the view's end tells whether it was watched whole, the
// advert's end whether its call to action was tapped.

AdEvent VungleStandIn::typed(const std::string& type) const {
    AdEvent e = event();
    e.type = type;
    return e;
}

void VungleStandIn::init(const std::string& provider, const std::string& appId, AdListener listener) {
    note("init " + provider + " " + appId);
    if (provider != "vungle") return;  // the only provider this interface has here
    begin(appId, std::move(listener));
    askLoad("interstitial");
}

void VungleStandIn::setCurrentProvider(const std::string& provider) {
    note("setCurrentProvider " + provider);
    current_ = provider;
}

void VungleStandIn::show(const std::string& adType, const ShowOptions& options) {
    note("show " + adType + (options.isAnimated ? " animated" : " still") +
         (options.isAutoRotation ? " autoRotation" : " fixed"));
    lastOptions_ = options;
    if (current_ != "vungle") return;
    present("interstitial");
}

void VungleStandIn::saidLoaded(const std::string&) {
    queue(typed("cachedAdAvailable"));
}
void VungleStandIn::saidNotShown(const std::string&, const std::string& why) {
    AdEvent e = typed("adStart");
    e.isError = true;
    e.response = why;
    queue(std::move(e));
}
void VungleStandIn::saidShown(const std::string&) {
    queue(typed("adStart"));
}
void VungleStandIn::saidClosed(const std::string&, bool watchedToEnd, bool clicked) {
    AdEvent view = typed("adView");
    view.isCompletedView = watchedToEnd;
    queue(std::move(view));
    AdEvent end = typed("adEnd");
    end.wasCallToActionClicked = clicked;
    queue(std::move(end));
    askLoad("interstitial");  // the next one caches by itself
}

std::vector<std::unique_ptr<AdNetwork>> adStandIns(AdStandIn::Form form, const LogSink& log) {
    std::vector<std::unique_ptr<AdNetwork>> out;
    out.push_back(std::make_unique<AdMobStandIn>(form, log));
    out.push_back(std::make_unique<AppLovinStandIn>(form, log));
    out.push_back(std::make_unique<ChartboostStandIn>(form, log));
    out.push_back(std::make_unique<VungleStandIn>(form, log));
    return out;
}

}  // namespace engine
