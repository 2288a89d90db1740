#pragma once
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"
#include "engine/platform/AdScreen.h"
#include "engine/platform/LogSink.h"

namespace engine {

// The four networks as this machine can have them: phones have the SDKs, desktops do not. Each
// stand-in keeps the network's own calls and speaks its own events, in one of two forms:
//
// - Scripted (tests and the driver): a load fills on the next update unless the test says otherwise
//   (per ad type: fills or fails, and after how long); nothing is drawn; what shows stays up until
//   the test closes or clicks it; any event the network could send can be sent.
// - Desktop (the windowed game): every load fills kDesktopFillMs later, and what shows is drawn by
//   the system layer (AdScreen): a labelled test banner along the bottom edge, full-screen test
//   interstitials and videos with a close button, videos with a countdown first.
//
// Every call is noted in calls() (the latest kMaxCalls) and, given a sink, in the log; an app signature
// is never either.
class AdStandIn {
  public:
    enum class Form { Scripted, Desktop };
    static constexpr double kDesktopFillMs = 2000;
    static constexpr double kDesktopVideoMs = 6000;
    static constexpr size_t kMaxCalls = 1000;  // the windowed game asks for a banner every round

    virtual ~AdStandIn() = default;

    // Scripting.
    void setFills(const std::string& adType, bool fills, std::string failure = "No fill");
    void setLoadDelay(double ms) { loadDelayMs_ = ms; }  // every later load settles this much later
    void makeReady(const std::string& adType);           // cached at once, without an event
    void makeUnready(const std::string& adType);
    void send(AdEvent e, double afterMs = 0);   // an event as this network sends it
    void closeShown(bool watchedToEnd = true);  // the player closes the full-screen advert
    void clickShown();                          // the player taps the advert on screen
    // Every ad type at once, as the driver's `ad NETWORK fill|fail` says it: fill caches one of each
    // type the network has not (a started network reports each as a load that filled) and lets later
    // loads fill; fail drops what is cached and makes later loads fail with `failure`.
    void fillAll();
    void failAll(const std::string& failure = "No fill");

    virtual std::vector<std::string> adTypes() const = 0;  // the ad types this network serves
    bool ready(const std::string& adType) const;
    bool fills(const std::string& adType) const;  // whether the next load of that type fills
    double loadDelayMs() const;                   // how long after it is asked a load settles
    bool started() const { return started_; }
    const std::string& startedWith() const { return startedWith_; }  // the app id given to init
    const std::optional<std::string>& showingFullScreen() const { return fullScreen_; }
    bool showingBanner() const { return banner_; }
    const std::deque<std::string>& calls() const { return calls_; }  // the latest kMaxCalls, oldest first
    Form form() const { return form_; }

  protected:
    AdStandIn(std::string network, std::string label, Form form, LogSink log)
        : network_(std::move(network)), label_(std::move(label)), form_(form), log_(std::move(log)) {}

    // The network's own words for what happened.
    virtual void saidInit() = 0;
    virtual void saidLoaded(const std::string& adType) = 0;
    virtual void saidFailed(const std::string& adType, const std::string& why) = 0;  // a load
    virtual void saidNotShown(const std::string& adType, const std::string& why) { saidFailed(adType, why); }
    virtual void saidShown(const std::string& adType) = 0;
    virtual void saidClosed(const std::string& adType, bool watchedToEnd, bool clicked) = 0;
    virtual void saidClicked(const std::string& adType) = 0;
    virtual bool isVideo(const std::string& adType) const = 0;

    void note(const std::string& call);
    void begin(const std::string& appId, AdListener listener);
    void askLoad(const std::string& adType);
    void present(const std::string& adType);
    void dismissBanner();
    void pump(double nowMs);
    void queue(AdEvent e, double afterMs = 0);
    AdEvent event() const;  // this network's event with its name and provider filled in
    void useScreen(AdScreen& screen) {
        if (form_ == Form::Desktop) screen_ = &screen;
    }
    const std::string& network() const { return network_; }

  private:
    struct Slot {
        bool ready = false;
        bool fills = true;
        std::string failure = "No fill";
    };
    struct Pending {
        double dueMs;
        std::string adType;
    };
    struct Due {
        double dueMs;
        AdEvent event;
    };

    std::string network_, label_;
    Form form_;
    LogSink log_;
    AdListener listener_;
    AdScreen* screen_ = nullptr;
    bool started_ = false;
    std::string startedWith_;
    std::map<std::string, Slot> slots_;
    std::deque<Pending> loading_;
    std::deque<Due> events_;
    std::optional<std::string> fullScreen_;
    uint64_t fullScreenId_ = 0;
    bool clicked_ = false;
    bool banner_ = false;
    double nowMs_ = 0;
    std::optional<double> loadDelayMs_;
    std::deque<std::string> calls_;
};

class AdMobStandIn final : public AdMob, public AdStandIn {
  public:
    explicit AdMobStandIn(Form form = Form::Scripted, LogSink log = {})
        : AdStandIn("admob", "AdMob", form, std::move(log)) {}
    std::string name() const override { return "admob"; }
    void update(double nowMs) override { pump(nowMs); }
    void attach(AdScreen& screen) override { useScreen(screen); }
    void init(const std::string& appId, AdListener listener) override;
    void load(const std::string& adType, const std::string& adUnitId) override;
    bool isLoaded(const std::string& adType) const override { return ready(adType); }
    void show(const std::string& adType, const std::string& yAlign = "bottom") override;
    void hide() override;
    std::vector<std::string> adTypes() const override { return {"banner", "interstitial", "rewardedVideo"}; }

  private:
    void saidInit() override;
    void saidLoaded(const std::string& adType) override;
    void saidFailed(const std::string& adType, const std::string& why) override;
    void saidShown(const std::string& adType) override;
    void saidClosed(const std::string& adType, bool watchedToEnd, bool clicked) override;
    void saidClicked(const std::string& adType) override;
    bool isVideo(const std::string& adType) const override { return adType == "rewardedVideo"; }
    AdEvent phase(const std::string& phase, const std::string& adType) const;
};

class AppLovinStandIn final : public AppLovin, public AdStandIn {
  public:
    explicit AppLovinStandIn(Form form = Form::Scripted, LogSink log = {})
        : AdStandIn("applovin", "AppLovin", form, std::move(log)) {}
    std::string name() const override { return "applovin"; }
    void update(double nowMs) override { pump(nowMs); }
    void attach(AdScreen& screen) override { useScreen(screen); }
    void init(const std::string& sdkKey, bool verboseLogging, AdListener listener) override;
    void load(const std::string& adType) override;
    bool isLoaded() const override { return ready("interstitial"); }
    void show(const std::string& adType) override;
    bool verboseLogging() const { return verbose_; }
    std::vector<std::string> adTypes() const override { return {"interstitial"}; }

  private:
    void saidInit() override;
    void saidLoaded(const std::string& adType) override;
    void saidFailed(const std::string& adType, const std::string& why) override;
    void saidShown(const std::string& adType) override;
    void saidClosed(const std::string& adType, bool watchedToEnd, bool clicked) override;
    void saidClicked(const std::string& adType) override;
    bool isVideo(const std::string&) const override { return false; }
    AdEvent phase(const std::string& phase, const std::string& adType) const;
    bool verbose_ = false;
};

class ChartboostStandIn final : public Chartboost, public AdStandIn {
  public:
    explicit ChartboostStandIn(Form form = Form::Scripted, LogSink log = {})
        : AdStandIn("chartboost", "Chartboost", form, std::move(log)) {}
    std::string name() const override { return "chartboost"; }
    void update(double nowMs) override { pump(nowMs); }
    void attach(AdScreen& screen) override { useScreen(screen); }
    void init(const std::string& appId, const std::string& appSignature, AdListener listener) override;
    void load(const std::string& adType) override;
    bool isLoaded(const std::string& adType) const override { return ready(adType); }
    void show(const std::string& adType) override;
    bool hadSignature() const { return hadSignature_; }  // whether one was given; never what it was
    std::vector<std::string> adTypes() const override { return {"interstitial"}; }

  private:
    void saidInit() override;
    void saidLoaded(const std::string& adType) override;
    void saidFailed(const std::string& adType, const std::string& why) override;
    void saidShown(const std::string& adType) override;
    void saidClosed(const std::string& adType, bool watchedToEnd, bool clicked) override;
    void saidClicked(const std::string& adType) override;
    bool isVideo(const std::string&) const override { return false; }
    AdEvent phase(const std::string& phase, const std::string& adType) const;
    bool hadSignature_ = false;
};

// Vungle through the generic ads interface: it caches one video by itself once started and again
// after each one is closed.
class VungleStandIn final : public GenericAds, public AdStandIn {
  public:
    explicit VungleStandIn(Form form = Form::Scripted, LogSink log = {})
        : AdStandIn("vungle", "Vungle", form, std::move(log)) {}
    std::string name() const override { return "vungle"; }
    void update(double nowMs) override { pump(nowMs); }
    void attach(AdScreen& screen) override { useScreen(screen); }
    void init(const std::string& provider, const std::string& appId, AdListener listener) override;
    void setCurrentProvider(const std::string& provider) override;
    bool isAdAvailable() const override { return current_ == "vungle" && ready("interstitial"); }
    void show(const std::string& adType, const ShowOptions& options) override;
    const std::string& currentProvider() const { return current_; }
    std::optional<ShowOptions> lastShowOptions() const { return lastOptions_; }
    std::vector<std::string> adTypes() const override { return {"interstitial"}; }

  private:
    void saidInit() override {}
    void saidLoaded(const std::string& adType) override;
    void saidFailed(const std::string&, const std::string&) override {}  // its cache is its own business
    void saidNotShown(const std::string& adType, const std::string& why) override;
    void saidShown(const std::string& adType) override;
    void saidClosed(const std::string& adType, bool watchedToEnd, bool clicked) override;
    void saidClicked(const std::string&) override {}  // Vungle tells of a click when the advert ends
    bool isVideo(const std::string&) const override { return true; }
    AdEvent typed(const std::string& type) const;
    std::string current_;
    std::optional<ShowOptions> lastOptions_;
};

// The four stand-ins in one form, in kGameAdNetworks' order.
std::vector<std::unique_ptr<AdNetwork>> adStandIns(AdStandIn::Form form, const LogSink& log = {});

}  // namespace engine
