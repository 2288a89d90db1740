// Start-up's factory: the quiet forms, until each module's own subsystem replaces its entry. They do
// nothing and report nothing, so start-up and the machine behave as they would with no network at all.
#include "app/Services.h"

#include "app/App.h"
#include "services/ads/QuietAds.h"
#include "services/analytics/AbTest.h"
#include "services/analytics/CountlyClient.h"
#include "services/analytics/QuietAnalytics.h"
#include "services/online/QuietNetworkCalls.h"
#include "utilities/Format.h"

namespace slots {

std::unique_ptr<AbBucket> ServiceFactory::abBucket(App& app) {
    return std::make_unique<AbTest>(app.rt.device().identifier(), app.rt.random());
}
std::unique_ptr<AdClass> ServiceFactory::adClass(App&) {
    return std::make_unique<QuietAdClass>();
}
std::unique_ptr<Promote> ServiceFactory::promote(App&) {
    return std::make_unique<QuietPromote>();
}
std::unique_ptr<NetworkCalls> ServiceFactory::networkcalls(App&) {
    return std::make_unique<QuietNetworkCalls>();
}
std::unique_ptr<Countly> ServiceFactory::countly(App& app) {
    // A build with no analytics server set reports to nobody.
    if (app.settings.analyticsUrl.empty()) return std::make_unique<QuietCountly>();
    CountlySettings settings{app.settings.analyticsUrl, app.appKey, app.settings.avatarUrl};
    auto player = [&app] {
        const PlayerStore& store = app.storeTable;
        PlayerView v;
        v.username = store.text(store::username.key);
        if (auto avatar = store.text(store::avatar.key))
            v.avatar = *avatar;
        else if (auto number = store.number(store::avatar.key))
            v.avatar = numberText(*number);
        v.emailAddress = store.text("emailAddress");
        return v;
    };
    return std::make_unique<CountlyClient>(app.rt, std::move(settings), player,
                                           [&app](const std::string& line) { app.log.line(line); });
}

}  // namespace slots
