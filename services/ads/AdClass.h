#pragma once
#include <string>

namespace slots {

// `adClass`: the ad mediation over the advert networks.
class AdClass {
  public:
    virtual ~AdClass() = default;
    virtual void init() = 0;
    // Whether a rewarded video could be shown now (the developer console asks). A mediation that
    // cannot tell says no.
    virtual bool isVideoAdReady() { return false; }
};

// `promote`: the house-ad promotion of the maker's other apps.
class Promote {
  public:
    virtual ~Promote() = default;
    // The package the menu's house-ad entry promotes, or empty when there is none to promote (then
    // the menu has no such entry). The quiet form never has one.
    virtual std::string getHouseAdPackageNameMenuItem() { return {}; }
    // The store page of that package, and the install reward after it.
    virtual void openStore(const std::string& /*packageID*/) {}
};

}  // namespace slots
