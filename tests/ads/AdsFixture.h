#pragma once
// The mediation alone on a headless runtime: the four scripted stand-ins (their calls noted in one
// list, in the order they were made), settings of its own, scripted draws, and every analytics event
// the mediation sends kept.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/platform/AdStandIns.h"
#include "services/ads/AdMediation.h"

namespace adstest {

using slots::Json;
using Lines = std::vector<std::string>;

// Two accounts with their own ids; the iPhone blocks are the first account's, as the game ships them.
inline Json accounts() {
    auto block = [](const std::string& n) {
        return Json{{"admob",
                     {{"appID", "pub" + n + "~app"},
                      {"banner", "pub" + n + "/banner"},
                      {"interstitial", "pub" + n + "/inter"},
                      {"video", "pub" + n + "/video"}}},
                    {"chartboost", {{"appID", "cb" + n}, {"appSignature", "cb-signature-" + n}}},
                    {"vungle", {{"interstitial", "vungleapp" + n}}},
                    {"applovin", {{"interstitial", "lovin-key-" + n}}}};
    };
    return Json{{"primaryAccount", {{"percentage", 75}, {"android", block("1")}, {"ios", block("1")}}},
                {"secondaryAccount", {{"percentage", 25}, {"android", block("2")}, {"ios", block("1")}}}};
}

struct AdsFixture : ::testing::Test {
    Lines calls;  // every network's calls, "admob: init pub1~app", ...
    engine::Runtime rt{engine::Runtime::Mode::Virtual, 1, backends(calls)};
    slots::App app{rt};
    std::deque<int> draws;  // taken in order; 1 once they run out
    std::vector<Json> analytics;
    Lines log;
    std::vector<double> logTimes;  // when each line of `log` was written
    engine::Subscription heard;
    std::unique_ptr<slots::AdMediation> ads;

    static engine::Backends backends(Lines& calls) {
        engine::Backends b;
        b.adNetworks = engine::adStandIns(engine::AdStandIn::Form::Scripted,
                                          [&calls](const std::string& l) { calls.push_back(l.substr(4)); });
        return b;
    }
    AdsFixture() {
        app.settings.ads = accounts();
        heard = rt.events().on<slots::CountlyListenerEvent>(slots::kCountlyListener,
                                                            [this](const slots::CountlyListenerEvent& e) {
                                                                Json j = e.params;
                                                                j["intent"] = e.intent;
                                                                analytics.push_back(j);
                                                            });
        app.log.onLine([this](const std::string& l) {
            log.push_back(l);
            logTimes.push_back(rt.now());
        });
    }
    // Loads and starts the mediation as start-up does.
    void start(std::initializer_list<int> firstDraws = {1}) {
        draws.insert(draws.end(), firstDraws);
        ads = std::make_unique<slots::AdMediation>(app, [this](int lo, int hi) {
            int d = 1;
            if (!draws.empty()) d = draws.front(), draws.pop_front();
            EXPECT_TRUE(d >= lo && d <= hi) << d;
            return d;
        });
        ads->init();
    }
    // No load of any network fills, so that a test says which advert is ready.
    void nothingFills() {
        for (const char* n : engine::kGameAdNetworks)
            for (const char* t : {"banner", "interstitial", "rewardedVideo"}) standIn(n).setFills(t, false);
    }
    engine::AdStandIn& standIn(const std::string& name) {
        return *dynamic_cast<engine::AdStandIn*>(rt.adNetwork(name));
    }
    void request(const std::string& adType, const std::string& intent) {
        rt.events().emit(slots::kAdListener, slots::AdListenerEvent{adType, intent});
    }
    void weights(const std::string& kind, Json w, const std::string& account = "primaryAccount") {
        Json config =
            app.storeTable.find("machineConfig") ? *app.storeTable.find("machineConfig") : Json::object();
        config["ads"][account][kind] = std::move(w);
        app.storeTable.set("machineConfig", config);
    }
    // The log lines that start with `prefix`, in order, and forgets the log so far.
    Lines logged(const std::string& prefix) {
        Lines out;
        for (const auto& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // Network calls of one kind ("show", "load", ...), without the rest.
    Lines callsOf(const std::string& what) {
        Lines out;
        for (const auto& c : calls)
            if (c.find(": " + what) != std::string::npos) out.push_back(c);
        return out;
    }
    void clear() {
        log.clear();
        logTimes.clear();
        calls.clear();
        analytics.clear();
    }
};

}  // namespace adstest
