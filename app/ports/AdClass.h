#pragma once
#include <optional>
#include <string>

namespace slots {

// `adClass`: the ad mediation over the advert networks. Screens never call it: they send the app-wide
// event "adListener" (app/Events.h), which the module hears from the moment it is loaded.
class AdClass {
  public:
    virtual ~AdClass() = default;
    virtual void init() = 0;                // draws the revenue account and starts the networks
    virtual std::string getOS() const = 0;  // "ios" or "android"
    // Whether a rewarded video could be shown now (the developer console asks). A mediation that
    // cannot tell says no.
    virtual bool isVideoAdReady() { return false; }
};

// `promote`: the house-ad promotion of the maker's other apps.
class Promote {
  public:
    virtual ~Promote() = default;
    // A package the house-ad popup may offer ("notSeen"), or nothing; nothing on an iPhone.
    virtual std::optional<std::string> getHouseAdPackageNamePopup() const = 0;
    // A package the menu's house-ad entry may offer ("notSeen" or "notInstalled"), or nothing.
    virtual std::optional<std::string> getHouseAdPackageNameMenuItem() const = 0;
    // The store page of the package, and the house-ad reward a second later.
    virtual void openStore(const std::string& packageID) = 0;
    // The house-ad reward alone, a second from now (the popup opens the store itself).
    virtual void scheduleReward(const std::string& packageID) = 0;
};

}  // namespace slots
