// The mediation's state lives for the whole run and is never saved: the account drawn at init and
// its block of identifiers for this platform (`settings_`), which networks were started, whether an
// AdMob banner is up (`bannerShowing_`: while it is, banner requests stop at the walk's first step),
// the walk's position per ad kind (`nextIndex_`, 1-based, reset by every request and moved only by
// its own fall-back walk) and the banner's cache wait. Every entry point, timers included, returns
// at once while the app is exiting. Identifiers are never logged: the Chartboost signature is a
// secret of the account, and the log blocks dump the networks' events, which carry none.
#include "services/ads/AdMediation.h"

#include <memory>

#include "app/App.h"
#include "engine/core/Random.h"
#include "utilities/Format.h"

namespace slots {

namespace {

// Shapes an event for the log. Empty texts and unset flags are left out, while isError is always
// written, so a missing member means the network did not supply it.
Json eventJson(const engine::AdEvent& e) {
    Json j = Json::object();
    j["name"] = e.name;
    if (!e.provider.empty()) j["provider"] = e.provider;
    if (!e.phase.empty()) j["phase"] = e.phase;
    if (!e.type.empty()) j["type"] = e.type;
    j["isError"] = e.isError;
    if (!e.response.empty()) j["response"] = e.response;
    if (!e.data.empty()) j["data"] = e.data;
    if (e.wasCallToActionClicked) j["wasCallToActionClicked"] = *e.wasCallToActionClicked;
    if (e.isCompletedView) j["isCompletedView"] = *e.isCompletedView;
    return j;
}

// Folds the networks' different words into one vocabulary. Words not listed pass unchanged, which
// is how "init" reaches the test at the end of adEvent; an empty phase stays empty.
std::string reportedPhase(const std::string& phase) {
    if (phase == "adStart") return "playbackBegan";
    if (phase == "adEnd" || phase == "closed") return "playbackEnded";
    if (phase == "cachedAdAvailable") return "loaded";
    if (phase == "adView") return "displayed";
    if (phase == "failed") return "error";
    return phase;
}

// Returns null both for a missing key and for a j that is not an object, so lookups can be chained
// without type checks. The pointer leads into j and must not outlive it.
const Json* member(const Json& j, const std::string& key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

}  // namespace

// The order in which the fall-back walk tries providers. nextIndex_ counts positions in these
// lists from 1, and tryNext looks the kind up with at, so an unlisted kind would throw.
const std::map<std::string, std::vector<std::string>>& AdMediation::providerOrder() {
    static const std::map<std::string, std::vector<std::string>> order{
        {"banner", {"admob"}},
        {"interstitial", {"admob", "applovin", "chartboost"}},
        {"video", {"vungle", "applovin", "admob", "chartboost"}},
    };
    return order;
}

AdMediation::AdMediation(App& app, Draw draw) : app_(app), draw_(std::move(draw)) {
    // A caller may supply its own draw, for instance to fix the outcome. Otherwise one value from
    // the cosmetic generator seeds a private one, held by shared_ptr so that copies of the
    // function continue the same sequence.
    if (!draw_) {
        // A generator of its own, so that which advert shows never shifts the draws that decide spins.
        auto random = std::make_shared<engine::Random>(app.rt.cosmeticRandom().next());
        draw_ = [random](int lo, int hi) { return static_cast<int>(random->uniformInt(lo, hi)); };
    }
    // Requests are heard from construction on, even before init. No network counts as started
    // then, so the getters give null and the walk runs out without showing anything.
    app_.rt.on<AdListenerEvent>(scope_, kAdListener, [this](const AdListenerEvent& e) { adListener(e); });
}

void AdMediation::log(const std::string& line) {
    app_.log.line(line);
}

std::string AdMediation::getOS() const {
    return app_.rt.device().isIOS() ? "ios" : "android";
}

int AdMediation::nextIndex(const std::string& kind) const {
    const auto it = nextIndex_.find(kind);
    return it == nextIndex_.end() ? 1 : it->second;
}

// An identifier that is present but empty counts as missing, so callers need to test just the
// optional.
std::optional<std::string> AdMediation::setting(const std::string& network, const std::string& field) const {
    const auto n = settings_.find(network);
    if (n == settings_.end()) return std::nullopt;
    const auto f = n->second.find(field);
    if (f == n->second.end() || f->second.empty()) return std::nullopt;
    return f->second;
}

// Null until startNetworks has handed this network its identifiers, so callers cannot use one that
// was not initialised. The three getters below work the same way.
engine::AdMob* AdMediation::admob() const {
    return started_.count("admob") ? app_.rt.adNetworkAs<engine::AdMob>("admob") : nullptr;
}
engine::AppLovin* AdMediation::applovin() const {
    return started_.count("applovin") ? app_.rt.adNetworkAs<engine::AppLovin>("applovin") : nullptr;
}
engine::Chartboost* AdMediation::chartboost() const {
    return started_.count("chartboost") ? app_.rt.adNetworkAs<engine::Chartboost>("chartboost") : nullptr;
}
engine::GenericAds* AdMediation::vungle() const {
    return started_.count("vungle") ? app_.rt.adNetworkAs<engine::GenericAds>("vungle") : nullptr;
}

// Walks the accounts adding up percentages and takes the first whose running sum reaches d. With A
// at 30 and B at 70, a d of 30 gives A and 31 gives B. Accounts without an object for the platform
// are passed over and add nothing.
std::optional<std::string> AdMediation::selectAccount(const Json& accounts, const std::string& platform,
                                                      int d) {
    if (!accounts.is_object()) return std::nullopt;
    double sum = 0;
    std::optional<std::string> last;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        if (!member(it.value(), platform) || !member(it.value(), platform)->is_object()) continue;
        const Json* percentage = member(it.value(), "percentage");
        sum += percentage && percentage->is_number() ? percentage->get<double>() : 0;
        last = it.key();
        if (d <= sum) return last;
    }
    // Percentages that add up to less than d still yield the last usable account; the result is
    // empty only when no account fits the platform.
    return last;
}

// The same running sum as in selectAccount, but without a last resort: weights of 40 and 30 leave
// draws from 71 to 100 unserved. With d at least 1, a weight of 0 is never picked.
std::optional<std::string> AdMediation::pickProvider(const Json& weights, int d) {
    if (!weights.is_object()) return std::nullopt;
    double sum = 0;
    for (auto it = weights.begin(); it != weights.end(); ++it) {
        sum += it.value().is_number() ? it.value().get<double>() : 0;
        if (d <= sum) return it.key();
    }
    return std::nullopt;
}

void AdMediation::init() {
    if (app_.isExiting) return;
    engine::Runtime& rt = app_.rt;
    simulator_ = rt.device().isSimulator();
    // The simulator uses the android identifiers whatever device it imitates.
    const std::string platform = simulator_ ? "android" : getOS();
    const std::optional<std::string> key = selectAccount(app_.settings.ads, platform, draw_(1, 100));
    if (!key) {
        log("Ads - no ad settings for " + platform + ": no network is started");
        return;
    }
    account_ = *key;
    log("Ads - User selected: " + account_);
    // Cleared so that a second init does not mix the identifiers of two accounts.
    settings_.clear();
    // selectAccount returns only accounts that have an object for this platform, so both lookups
    // find something.
    const Json& block = app_.settings.ads[account_][platform];
    for (auto net = block.begin(); net != block.end(); ++net) {
        if (!net.value().is_object()) continue;
        for (auto field = net.value().begin(); field != net.value().end(); ++field)
            if (field.value().is_string())
                settings_[net.key()][field.key()] = field.value().get<std::string>();
    }
    startNetworks();
}

void AdMediation::startNetworks() {
    engine::Runtime& rt = app_.rt;
    // A network may answer after the module is gone (a test's, or at exit): its events then go nowhere.
    const engine::AdListener listener = [this, alive = scope_.token()](const engine::AdEvent& e) {
        if (!alive.expired()) adEvent(e);
    };
    // Each network starts only if the account has its identifier and the runtime provides the
    // network. started_ is what later opens the getters, so a network skipped here is passed over
    // by every walk.
    if (auto id = setting("admob", "appID"))
        if (auto* net = rt.adNetworkAs<engine::AdMob>("admob")) {
            net->init(*id, listener);
            started_["admob"] = true;
        }
    if (auto id = setting("vungle", "interstitial"))
        if (auto* net = rt.adNetworkAs<engine::GenericAds>("vungle")) {
            net->init("vungle", *id, listener);
            started_["vungle"] = true;
        }
    // Chartboost needs both values; one without the other leaves it unstarted.
    const auto cbId = setting("chartboost", "appID"), cbSignature = setting("chartboost", "appSignature");
    if (cbId && cbSignature)
        if (auto* net = rt.adNetworkAs<engine::Chartboost>("chartboost")) {
            net->init(*cbId, *cbSignature, listener);
            started_["chartboost"] = true;
        }
    if (auto key = setting("applovin", "interstitial"))
        if (auto* net = rt.adNetworkAs<engine::AppLovin>("applovin")) {
            net->init(*key, false, listener);
            started_["applovin"] = true;
        }
}

// Translates the request's words into the mediation's kinds: "inter" becomes "interstitial", the
// key used in the weights and in providerOrder.
void AdMediation::adListener(const AdListenerEvent& request) {
    if (app_.isExiting) return;
    const std::string& type = request.adType;
    const std::string& intent = request.intent;
    if (type == "banner" && intent == "show") return showBanner();
    if (type == "banner" && intent == "hide") return hideBanner();
    if (type == "inter" && intent == "show") return showThroughWeights("interstitial");
    if (type == "video" && intent == "show") return showThroughWeights("video");
    // Anything else, a request without a type or an intent included, is not ours to answer.
}

// Read from the store on each request, so a configuration that arrives later applies from the next
// one. Null sends the request down the fixed order, whereas an empty object counts as weights and
// serves nothing.
const Json* AdMediation::weights(const std::string& kind) const {
    const Json* config = app_.storeTable.find("machineConfig");
    if (!config) return nullptr;
    const Json* ads = member(*config, "ads");
    const Json* account = ads ? member(*ads, account_) : nullptr;
    const Json* forKind = account ? member(*account, kind) : nullptr;
    return forKind && forKind->is_object() ? forKind : nullptr;
}

void AdMediation::showBanner() {
    log("trying to show banner");
    if (simulator_) return;
    // Without a banner unit there is nothing to wait for, so the wait is skipped.
    if (setting("admob", "banner")) {
        engine::AdMob* net = admob();
        const bool cached = net && net->isLoaded("banner");
        // A request made while a check is pending starts no second chain of timers and goes
        // straight on to the weights.
        if (!cached && !bannerRetry_.isPending()) {
            // bannerCacheCheck adds 500 before it waits, so the first pause is 1500 ms.
            bannerDelayMs_ = 1000;
            return bannerCacheCheck();
        }
    }
    showThroughWeights("banner");
}

// Checks now, then ever less often (1.5 s, 2 s, 2.5 s, ... apart) until the banner is cached, and
// shows it through a fresh request.
void AdMediation::bannerCacheCheck() {
    if (app_.isExiting) return;
    engine::AdMob* net = admob();
    if (net && net->isLoaded("banner")) {
        log("Ads - Banner cached lets show it");
        // Reset before the emit, so that the request it causes starts without an old timer handle.
        bannerRetry_ = {};
        // Comes back through adListener to showBanner, which then finds the banner cached and goes
        // on to the weights.
        app_.rt.events().emit(kAdListener, AdListenerEvent{"banner", "show"});
        return;
    }
    bannerDelayMs_ += 500;
    log("Ads - banner not cached trying again in " + numberText(bannerDelayMs_ / 1000) + " seconds");
    bannerRetry_ =
        app_.rt.after(scope_, bannerDelayMs_, [this](const engine::TimerEvent&) { bannerCacheCheck(); });
}

void AdMediation::hideBanner() {
    log("Ad - Hide Banner");
    if (engine::AdMob* net = admob()) {
        net->hide();
        // Loads a replacement now, so that a later show need not wait for the cache.
        if (!net->isLoaded("banner"))
            if (auto unit = setting("admob", "banner")) net->load("banner", *unit);
    }
    // Without this, tryNext would refuse the next banner request at its first step.
    bannerShowing_ = false;
}

void AdMediation::showThroughWeights(const std::string& kind) {
    if (kind != "banner") log("Ads - Selected " + account_ + " " + kind + " ad");
    if (const Json* w = weights(kind)) {
        const std::optional<std::string> provider = pickProvider(*w, draw_(1, 100));
        if (!provider) return;  // the weights leave this draw unserved
        // The chosen provider does not use up a position. If chartboost is drawn for a video and
        // has none loaded, the walk still starts at vungle and runs through all four, chartboost
        // included.
        nextIndex_[kind] = 1;
        return tryNext(kind, provider);
    }
    nextIndex_[kind] = 1;
    tryNext(kind);
}

// One step of the walk. With a provider it tries that one and leaves the index alone; without one
// it takes the next in order. showStep calls back here when nothing could be shown, so the two
// recurse until an advert shows or the list ends.
void AdMediation::tryNext(const std::string& kind, const std::optional<std::string>& provider) {
    const std::vector<std::string>& order = providerOrder().at(kind);
    // A reference into the map, so the advance below is seen by the nested calls.
    int& index = nextIndex_[kind];
    if ((kind == "banner" && bannerShowing_) || index > static_cast<int>(order.size())) {
        app_.log.print({Json("Ads - Failed to load:"), Json(index), Json(order.size())});
        return;
    }
    if (provider) {
        app_.log.print({Json("Ads - Ad Company Set"), Json(kind), Json(*provider)});
        return showStep(kind, *provider);
    }
    const std::string next = order[static_cast<size_t>(index - 1)];
    // Advanced before showStep, which may call tryNext again; otherwise the same provider would be
    // tried without end. The log line therefore shows 2 for the first provider.
    ++index;
    app_.log.print({Json("Ads - No Ad Company Set"), Json(index)});
    showStep(kind, next);
}

void AdMediation::showStep(const std::string& kind, const std::string& provider) {
    const bool known = (kind == "banner" && provider == "admob") ||
                       (kind == "interstitial" &&
                        (provider == "admob" || provider == "applovin" || provider == "chartboost")) ||
                       (kind == "video" && (provider == "vungle" || provider == "applovin" ||
                                            provider == "admob" || provider == "chartboost"));
    // This ends the request without falling back, so a weight naming an unsupported network spends
    // its draw on nothing.
    if (!known) return;  // a provider with no show step for the kind: nothing is shown
    log("Ads - Trying to show " + provider + " " + kind);
    // The simulator has only AdMob's test interstitials.
    if (simulator_ && !(kind == "interstitial" && provider == "admob")) return;
    if (kind == "banner") {
        const auto unit = setting("admob", "banner");
        if (!unit) return;
        engine::AdMob* net = admob();
        // With AdMob the only banner provider, the walk soon passes the end of its list and stops.
        if (!net) return tryNext(kind);
        net->show("banner", "bottom");
        // Set when the show is requested, not when the banner appears; a banner error event clears
        // it again.
        bannerShowing_ = true;
        return;
    }
    bool shown = false;
    if (provider == "admob") {
        // AdMob's name for the video kind differs from ours; the preload table uses the same
        // names.
        const std::string adType = kind == "video" ? "rewardedVideo" : "interstitial";
        if (engine::AdMob* net = admob(); net && net->isLoaded(adType)) net->show(adType), shown = true;
    } else if (provider == "applovin") {
        // AppLovin is asked for its interstitial whichever kind was requested, so it serves videos
        // from the same cache.
        if (engine::AppLovin* net = applovin(); net && net->isLoaded())
            net->show("interstitial"), shown = true;
    } else if (provider == "chartboost") {
        if (engine::Chartboost* net = chartboost(); net && net->isLoaded("interstitial"))
            net->show("interstitial"), shown = true;
    } else if (provider == "vungle") {
        if (engine::GenericAds* net = vungle()) {
            // The provider is selected before availability is asked, so that the answer concerns
            // Vungle.
            net->setCurrentProvider("vungle");
            if (net->isAdAvailable()) {
                net->show("interstitial", {.isAnimated = false, .isAutoRotation = true});
                shown = true;
            }
        }
    }
    // Reached with shown still false when the network was not started or had nothing loaded; the
    // next provider then gets its turn.
    if (!shown) tryNext(kind);
}

// Waits 1.5 seconds before loading. The lambda copies both strings, because the caller's may be
// gone when the timer fires.
void AdMediation::schedulePreload(const std::string& provider, const std::string& kind) {
    app_.rt.after(scope_, 1500,
                  [this, provider, kind](const engine::TimerEvent&) { preload(provider, kind); });
}

void AdMediation::preload(const std::string& provider, const std::string& kind) {
    if (app_.isExiting) return;
    if (provider == "admob") {
        engine::AdMob* net = admob();
        if (!net) return;
        // Pairs AdMob's advert type with the settings field holding its unit. An empty kind loads
        // all three; otherwise kind must be AdMob's own name, so "rewardedVideo" matches and
        // "video" does not.
        for (const auto& [adType, field] :
             {std::pair{"rewardedVideo", "video"}, std::pair{"interstitial", "interstitial"},
              std::pair{"banner", "banner"}}) {
            if (!kind.empty() && kind != adType) continue;
            if (net->isLoaded(adType)) continue;
            if (auto unit = setting("admob", field)) net->load(adType, *unit);
        }
    } else if (provider == "applovin") {
        // kind is not consulted here or for Chartboost, as each has one cached type.
        if (engine::AppLovin* net = applovin(); net && !net->isLoaded()) net->load("interstitial");
    } else if (provider == "chartboost") {
        if (engine::Chartboost* net = chartboost(); net && !net->isLoaded("interstitial"))
            net->load("interstitial");
    }
    // Vungle keeps its own cache.
}

// Passes one occurrence to the analytics listener as an event, so this class needs no direct link
// to it.
void AdMediation::record(const std::string& key, const Json& segmentation) {
    CountlyListenerEvent e{"recordEvent"};
    e.params = Json{{"key", key}, {"count", 1}, {"segmentation", segmentation}};
    app_.rt.events().emit(kCountlyListener, e);
}

// Normalises a network's event, reports it to the log and to analytics, then acts on it: a failed
// banner continues its walk, and a start or a display schedules the next load.
bool AdMediation::adEvent(const engine::AdEvent& e) {
    if (app_.isExiting) return true;
    const std::string provider = e.provider.empty() ? e.name : e.provider;
    std::string type = e.type, phase = e.phase;
    bool clickCarrier = false;
    if (provider == "vungle") {
        // Vungle tells what happened in the type and carries the click on the advert's end.
        clickCarrier = e.wasCallToActionClicked.has_value();
        // The presence of isCompletedView marks the end of the advert, whether the view was
        // completed or not.
        if (e.isCompletedView) phase = "playbackEnded", type = "interstitial";
        // Moves the word over to the phase: type "adStart" without a phase becomes an interstitial
        // in phase "adStart", reported as "playbackBegan".
        if (!type.empty() && type != "interstitial" && phase.empty()) phase = type, type = "interstitial";
    }
    const std::string reported = reportedPhase(phase);
    Json segmentation = Json::object();
    if (!type.empty()) segmentation["adType"] = type;
    if (!provider.empty()) segmentation["provider"] = provider;
    if (!e.data.empty())
        segmentation["response"] = e.data;
    else if (!e.response.empty())
        segmentation["response"] = e.response;
    if (!provider.empty() && !type.empty()) segmentation["typeOverall"] = provider + ":" + type;
    if (!reported.empty()) segmentation["phase"] = reported;
    if (!provider.empty()) {
        log("-- " + provider + " AD LISTENER");
        const std::optional<Json> dumped = eventJson(e);
        app_.log.print({dumped});
        log("-- END " + provider + " AD LISTENER");
        if (e.isError || reported == "error") {
            // On an error this replaces data as the response, naming the source as well:
            // "admob(banner)-no fill".
            if (!e.response.empty() && !type.empty())
                segmentation["response"] = provider + "(" + type + ")-" + e.response;
            record("Ads:Error", segmentation);
            app_.log.print({Json("Ads - ERROR:"), Json(e.response)});
        } else if (!clickCarrier && !reported.empty()) {
            // An event carrying the click flag is not recorded under its phase, even when the flag
            // is false; only a true flag is counted, below.
            record("Ads:" + reported, segmentation);
        }
        // The call to action tapped in a Vungle advert counts once, as a click of that advert.
        if (clickCarrier && *e.wasCallToActionClicked) {
            // A copy, so that changing the phase leaves the original segmentation as it was.
            Json click = segmentation;
            click["phase"] = "clicked";
            record("Ads:clicked", click);
        }
    }
    if (type == "banner" && e.isError) {
        // Must precede tryNext, which stops at once while a banner counts as showing. The walk
        // resumes at the stored index, so repeated errors end when the list does.
        bannerShowing_ = false;
        tryNext("banner");
    }
    // A freshly started network loads every type it has a unit for; after a display only the type
    // just used is replaced.
    if (reported == "init") schedulePreload(provider, "");
    if (reported == "displayed") schedulePreload(provider, type);
    return true;
}

}  // namespace slots
