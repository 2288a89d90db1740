// Start-up's factory: the full forms where they are built, the quiet forms for the rest, until each
// module's own subsystem replaces its entry. The quiet ones do nothing and report nothing, so start-up
// and the machine behave as they would with no network at all.
#include "game/ServiceFactory.h"

#include "app/App.h"
#include "scenes/LeaderboardPanel.h"
#include "services/ads/AdMediation.h"
#include "services/ads/HouseAds.h"
#include "services/analytics/AbTest.h"
#include "services/analytics/CountlyClient.h"
#include "services/analytics/QuietAnalytics.h"
#include "services/online/GameServerClient.h"
#include "services/online/QuietNetworkCalls.h"
#include "utilities/Format.h"

namespace slots {

std::unique_ptr<AbBucket> ServiceFactory::abBucket(App& app) {
    return std::make_unique<AbTest>(app.rt.device().identifier(), app.rt.random());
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
    return std::make_unique<GameServerClient>(app, std::make_unique<LeaderboardPanel>(app));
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
