// The queries walk `promotedApps` in its stored order and answer with the last qualifying entry. The
// reward reaches the machine as app-wide events when it is due, so it lands on whatever machine is
// up by then; the credits, the state and the save happen with or without one.
#include "services/ads/HouseAds.h"

#include <cmath>
#include <limits>

#include "app/App.h"
#include "app/Events.h"

namespace slots {

std::optional<std::string> HouseAds::lastIn(bool notInstalledToo) const {
    engine::DeviceInfo& device = app_.rt.device();
    if (device.isIOS() && !device.isSimulator()) return std::nullopt;
    const Json* apps = app_.storeTable.find("promotedApps");
    if (!apps || !apps->is_object()) return std::nullopt;
    std::optional<std::string> last;
    for (auto it = apps->begin(); it != apps->end(); ++it) {
        if (!it.value().is_string()) continue;
        const std::string& state = it.value().get_ref<const std::string&>();
        if (state == "notSeen" || (notInstalledToo && state == "notInstalled")) last = it.key();
    }
    return last;
}

std::optional<std::string> HouseAds::getHouseAdPackageNamePopup() const {
    return lastIn(false);
}

std::optional<std::string> HouseAds::getHouseAdPackageNameMenuItem() const {
    return lastIn(true);
}

void HouseAds::openStore(const std::string& packageID) {
    app_.rt.storePopup().showAppStore(packageID);
    scheduleReward(packageID);
}

void HouseAds::scheduleReward(const std::string& packageID) {
    app_.rt.after(scope_, kRewardAfterMs,
                  [this, packageID](const engine::TimerEvent&) { reward(packageID); });
}

void HouseAds::reward(const std::string& packageID) {
    PlayerStore& s = app_.storeTable;
    app_.rt.events().emit(kDoubleCreditsReward, DoubleCreditsRewardEvent{kRewardDoubleCreditsSeconds});
    // Credits never become infinite on disk: the sum stops at the largest finite number.
    const double credits = s.credits() + kRewardCredits;
    s.setCredits(std::isfinite(credits) ? credits : std::numeric_limits<double>::max());
    app_.rt.events().emit(kStoreChanged, StoreChangedEvent{false});
    s.set("promotedApps." + packageID, "installed");  // the whole package id is the one key under it
    app_.saveStore();
}

}  // namespace slots
