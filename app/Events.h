#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace slots {

// Payload of the app-wide event "adListener": show or hide the banner, show an interstitial or a video.
struct AdListenerEvent {
    AdListenerEvent() = default;
    AdListenerEvent(std::string type, std::string what, std::string from = {})
        : adType(std::move(type)), intent(std::move(what)), source(std::move(from)) {}
    std::string adType;  // "banner", "inter" (an interstitial), "video"
    std::string intent;  // "show", "hide"
    std::string source;  // who asked for a video ("Debugger"); empty for the game's own requests
};

// Payload of the app-wide event "countlyListener", heard by the analytics client.
struct CountlyListenerEvent {
    std::string intent;  // "init", "event", ...
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    std::function<void()> onComplete = {};
    bool forceSend = false;
};

// Payload of "storeChanged": the services changed the player store outside a spin (a restore from the
// game server, a reward); the machine, if one is up, draws what shows it again.
struct StoreChangedEvent {
    bool everything = false;  // the level bar and the avatar too, not only the text fields
};

// Payload of "doubleCreditsReward": double credits for `seconds`, given from outside the machine (an
// installed house advert); the machine, if one is up, runs the boost.
struct DoubleCreditsRewardEvent {
    double seconds = 0;
};

inline constexpr const char* kAdListener = "adListener";
inline constexpr const char* kCountlyListener = "countlyListener";
inline constexpr const char* kStoreChanged = "storeChanged";
inline constexpr const char* kDoubleCreditsReward = "doubleCreditsReward";

}  // namespace slots
