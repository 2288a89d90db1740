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

inline constexpr const char* kAdListener = "adListener";
inline constexpr const char* kCountlyListener = "countlyListener";

}  // namespace slots
