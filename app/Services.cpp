// Start-up's factory: the full forms where they are built, the quiet forms for the rest, until each
// module's own subsystem replaces its entry. The quiet ones do nothing and report nothing, so start-up
// and the machine behave as they would with no network at all.
#include "app/Services.h"

#include "app/App.h"
#include "services/ads/AdMediation.h"
#include "services/ads/HouseAds.h"
#include "services/analytics/QuietAnalytics.h"
#include "services/online/GameServerClient.h"
#include "services/online/QuietNetworkCalls.h"

namespace slots {

std::unique_ptr<AbBucket> ServiceFactory::abBucket(App& app) {
    return std::make_unique<QuietAbBucket>(app.rt.random().uniformInt(0, 1) ? "B" : "A");
}
std::unique_ptr<AdClass> ServiceFactory::adClass(App& app) {
    return std::make_unique<AdMediation>(app);
}
std::unique_ptr<Promote> ServiceFactory::promote(App& app) {
    return std::make_unique<HouseAds>(app);
}
std::unique_ptr<NetworkCalls> ServiceFactory::networkcalls(App& app) {
    // A build with no game server set talks to nobody.
    if (app.settings.gameServerUrl.empty()) return std::make_unique<QuietNetworkCalls>();
    return std::make_unique<GameServerClient>(app);
}
std::unique_ptr<Countly> ServiceFactory::countly(App&) {
    return std::make_unique<QuietCountly>();
}

}  // namespace slots
