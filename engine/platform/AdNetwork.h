#pragma once
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// The networks the game takes adverts from, by the names its ad module uses for them.
inline constexpr std::array<const char*, 4> kGameAdNetworks{"admob", "applovin", "chartboost", "vungle"};

enum class AdKind { Banner, Interstitial, RewardedVideo };
const char* adKindName(AdKind kind);  // "banner", "interstitial", "rewardedVideo"

// What an ad network reports, with the fields its phone plug-in carries. Phases the networks send
// include "init", "loaded", "failed", "displayed", "closed", "clicked" and "reward"; a network
// may send others of its own ("adStart", "cachedAdAvailable", ...), so the phase stays text.
struct AdEvent {
    std::string name = "adsRequest";
    std::string provider;  // the network's name
    std::string phase;
    std::string type;  // an adKindName(), or the network's own word
    bool isError = false;
    std::string response;
    std::string data;
    std::optional<bool> wasCallToActionClicked;
    std::optional<bool> isCompletedView;
};

struct AdInitParams {
    std::string appId;         // or SDK key
    std::string appSignature;  // a secret where the network has one: never log it
    bool verboseLogging = false;
};

// One advert network's plug-in. Events arrive later, through update() on the event thread, never
// from inside the call that caused them.
class AdNetwork {
  public:
    using Listener = std::function<void(const AdEvent&)>;

    virtual ~AdNetwork() = default;
    virtual std::string name() const = 0;  // "admob", "applovin", "chartboost", "vungle", ...
    virtual void init(const AdInitParams& params, Listener listener) = 0;
    virtual void load(AdKind kind, const std::string& unitId) = 0;
    virtual bool isLoaded(AdKind kind) const = 0;
    virtual void show(AdKind kind) = 0;  // banners go to the bottom edge
    virtual void hide() = 0;             // hides the banner
    virtual void update() = 0;           // delivers the events that are due
};

// The events a network has raised and not yet handed over. deliver() hands over those queued when it
// begins; one raised by a listener meanwhile waits for the next update, as on the phone.
class AdEventQueue {
  public:
    void push(AdEvent e) { events_.push_back(std::move(e)); }
    void deliver(const AdNetwork::Listener& listener) {
        size_t n = events_.size();
        while (n-- > 0 && !events_.empty()) {
            AdEvent e = std::move(events_.front());
            events_.pop_front();
            if (listener) listener(e);
        }
    }
    size_t size() const { return events_.size(); }

  private:
    std::deque<AdEvent> events_;
};

}  // namespace engine
