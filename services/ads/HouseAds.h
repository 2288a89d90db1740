#pragma once
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "app/ports/AdClass.h"

namespace slots {

struct App;

// `promote`'s full form: the maker's other apps, offered from the player store's `promotedApps`
// (package id -> "notSeen", "notInstalled", "installed" or "closed"). House ads are Android's: on an
// iPhone (outside the simulator) no query names a package. The reward does not wait for, or check,
// an install: one hour of double credits and 10,000 credits a second after the store page opens.
class HouseAds final : public Promote {
  public:
    static constexpr double kRewardAfterMs = 1000;
    static constexpr double kRewardCredits = 10000;
    static constexpr double kRewardDoubleCreditsSeconds = 3600;

    explicit HouseAds(App& app) : app_(app) {}
    std::optional<std::string> getHouseAdPackageNamePopup() const override;
    std::optional<std::string> getHouseAdPackageNameMenuItem() const override;
    void openStore(const std::string& packageID) override;
    void scheduleReward(const std::string& packageID) override;

  private:
    std::optional<std::string> lastIn(bool notInstalledToo) const;
    void reward(const std::string& packageID);
    App& app_;
    engine::Scope scope_;  // the pending rewards: they outlive the screen that promised them
};

}  // namespace slots
