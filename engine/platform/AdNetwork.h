#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// The networks the game takes adverts from, by the names its ad module uses for them.
inline constexpr std::array<const char*, 4> kGameAdNetworks{"admob", "applovin", "chartboost", "vungle"};

// What an ad network's phone plug-in reports, with the fields those plug-ins carry. Each network
// speaks its own way: AdMob and AppLovin send `phase` and `type` ("init", "loaded", "failed",
// "displayed", "closed", "hidden", "clicked", "reward"); Chartboost's events are named "chartboost"
// and carry no provider; Vungle, through the generic ads interface, puts what happened in `type`
// ("cachedAdAvailable", "adStart", "adView", "adEnd") and sends no phase.
struct AdEvent {
    std::string name = "adsRequest";
    std::string provider;  // empty where the network gives none
    std::string phase;
    std::string type;
    bool isError = false;
    std::string response;
    std::string data;
    std::optional<bool> wasCallToActionClicked;
    std::optional<bool> isCompletedView;
};
using AdListener = std::function<void(const AdEvent&)>;

class AdScreen;

// What the runtime knows of every network: its name, and a pump. Events arrive only through
// update(), on the event thread, never from inside the call that caused them, as on the phone.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual std::string name() const = 0;         // "admob", "applovin", "chartboost", "vungle"
    virtual void update(double nowMs) = 0;        // delivers the events that are due
    virtual void attach(AdScreen& /*screen*/) {}  // where a form that draws puts its adverts
};

// AdMob's plug-in. Ad types "banner", "interstitial", "rewardedVideo"; each load names its ad unit.
class AdMob : public AdNetwork {
  public:
    virtual void init(const std::string& appId, AdListener listener) = 0;
    virtual void load(const std::string& adType, const std::string& adUnitId) = 0;
    virtual bool isLoaded(const std::string& adType) const = 0;
    virtual void show(const std::string& adType, const std::string& yAlign = "bottom") = 0;  // banner's edge
    virtual void hide() = 0;                                                                 // the banner
};

// AppLovin's plug-in: one interstitial slot, so isLoaded takes no type.
class AppLovin : public AdNetwork {
  public:
    virtual void init(const std::string& sdkKey, bool verboseLogging, AdListener listener) = 0;
    virtual void load(const std::string& adType) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show(const std::string& adType) = 0;
};

// Chartboost's plug-in. The app signature is a secret of the account: no form keeps or logs it.
class Chartboost : public AdNetwork {
  public:
    virtual void init(const std::string& appId, const std::string& appSignature, AdListener listener) = 0;
    virtual void load(const std::string& adType) = 0;
    virtual bool isLoaded(const std::string& adType) const = 0;
    virtual void show(const std::string& adType) = 0;
};

// The platform's generic ads interface, through which the game reaches Vungle: providers are started
// by name, one is made current, and the provider keeps its own cache (there is no load).
class GenericAds : public AdNetwork {
  public:
    struct ShowOptions {
        bool isAnimated = true;
        bool isAutoRotation = false;
    };
    virtual void init(const std::string& provider, const std::string& appId, AdListener listener) = 0;
    virtual void setCurrentProvider(const std::string& provider) = 0;
    virtual bool isAdAvailable() const = 0;
    virtual void show(const std::string& adType, const ShowOptions& options) = 0;
};

}  // namespace engine
