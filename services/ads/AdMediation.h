#pragma once
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Events.h"
#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/platform/AdNetwork.h"
#include "app/ports/AdClass.h"
#include "utilities/Log.h"

namespace slots {

struct App;

// `adClass`' full form: the only code that talks to the advert networks. It hears "adListener"
// requests, picks the network by the server's weights (`machineConfig.ads`) or the fixed order per ad
// kind, falls back along that order when a network has nothing ready, keeps the caches filled and
// reports every network event to analytics as a "countlyListener" event "Ads:<phase>" or "Ads:Error".
// It grants no rewards: screens that promise one grant it themselves.
class AdMediation final : public AdClass {
  public:
    // A whole number from lo to hi, both included; the mediation's own generator when not given.
    using Draw = std::function<int(int lo, int hi)>;
    static const std::map<std::string, std::vector<std::string>>& providerOrder();

    explicit AdMediation(App& app, Draw draw = {});
    void init() override;
    std::string getOS() const override;
    void adListener(const AdListenerEvent& request);
    bool adEvent(const engine::AdEvent& event);  // the one handler of every network's events

    // The account whose percentage range holds d (1..100) among those with a block for the platform,
    // visited in order; past the sum of all, the last one visited. Nothing when none has a block.
    static std::optional<std::string> selectAccount(const Json& accounts, const std::string& platform, int d);
    // The provider whose running sum of weights first reaches d (1..100); nothing when d is past the sum.
    static std::optional<std::string> pickProvider(const Json& weights, int d);

    const std::string& selectedAccount() const { return account_; }
    bool bannerShowing() const { return bannerShowing_; }
    int nextIndex(const std::string& kind) const;
    const std::map<std::string, std::map<std::string, std::string>>& settings() const { return settings_; }

  private:
    void log(const std::string& line);
    std::optional<std::string> setting(const std::string& network, const std::string& field) const;
    void startNetworks();
    void showBanner();
    void bannerCacheCheck();
    void hideBanner();
    void showThroughWeights(const std::string& kind);
    void tryNext(const std::string& kind, const std::optional<std::string>& provider = std::nullopt);
    void showStep(const std::string& kind, const std::string& provider);
    void preload(const std::string& provider, const std::string& kind);
    void schedulePreload(const std::string& provider, const std::string& kind);
    void record(const std::string& key, const Json& segmentation);
    const Json* weights(const std::string& kind) const;

    engine::AdMob* admob() const;
    engine::AppLovin* applovin() const;
    engine::Chartboost* chartboost() const;
    engine::GenericAds* vungle() const;

    App& app_;
    Draw draw_;
    engine::Scope scope_;  // the request listener and every timer of the module
    std::string account_;
    std::map<std::string, std::map<std::string, std::string>> settings_;
    std::map<std::string, bool> started_;
    bool simulator_ = false;
    bool bannerShowing_ = false;
    std::map<std::string, int> nextIndex_{{"banner", 1}, {"interstitial", 1}, {"video", 1}};
    engine::Timer bannerRetry_;
    double bannerDelayMs_ = 1000;
};

}  // namespace slots
