// Desktop stand-ins for phone services that have no desktop equal: each call is appended to a
// record and, when a log sink was given, written there as one line.
#include "engine/platform/StorePopup.h"

namespace engine {

void StorePopup::showAppStore(const std::string& packageId) {
    shown_.push_back({Shown::Kind::AppStore, packageId});
    if (log_) log_("store popup: " + packageId);
}

void StorePopup::showRating() {
    shown_.push_back({Shown::Kind::Rating, {}});
    if (log_) log_("rating popup");
}

}  // namespace engine
