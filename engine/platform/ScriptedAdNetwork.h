#pragma once
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"

namespace engine {

// Test form of an ad network. Loads succeed unless told otherwise per kind; the outcome ("loaded"
// or "failed") arrives on the next update(). Showing a loaded advert reports "displayed" and uses
// it up; showing one that is not loaded reports an error. The test ends a shown advert with
// closeShown() ("reward" first for a rewarded video, then "closed") or clickShown().
class ScriptedAdNetwork final : public AdNetwork {
  public:
    explicit ScriptedAdNetwork(std::string name) : name_(std::move(name)) {}

    std::string name() const override { return name_; }
    void init(const AdInitParams& params, Listener listener) override;
    void load(AdKind kind, const std::string& unitId) override;
    bool isLoaded(AdKind kind) const override { return loaded_[index(kind)]; }
    void show(AdKind kind) override;
    void hide() override;
    void update() override;

    void setLoadsSucceed(AdKind kind, bool succeed) { succeed_[index(kind)] = succeed; }
    void makeLoaded(AdKind kind) { loaded_[index(kind)] = true; }  // already cached, no event
    void closeShown();
    void clickShown();
    bool initialized() const { return initialized_; }
    const std::string& initAppId() const { return appId_; }
    const std::vector<std::string>& calls() const { return calls_; }  // "init", "load banner <unit>", ...
    std::optional<AdKind> showing() const { return showing_; }

  private:
    static size_t index(AdKind k) { return static_cast<size_t>(k); }
    void queue(std::string phase, AdKind kind, bool isError = false, std::string response = {});

    std::string name_;
    Listener listener_;
    bool initialized_ = false;
    std::string appId_;
    std::array<bool, 3> succeed_{true, true, true};
    std::array<bool, 3> loaded_{false, false, false};
    std::deque<AdKind> loading_;
    std::optional<AdKind> showing_;
    AdEventQueue events_;
    std::vector<std::string> calls_;
};

}  // namespace engine
