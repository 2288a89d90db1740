#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/UnhandledErrors.h"

namespace slots {

using Json = nlohmann::ordered_json;

// What the client reads of the player store, when a request needs it.
struct PlayerView {
    std::optional<std::string> username;
    std::string avatar = "0";
    std::optional<std::string> emailAddress;
};

// The request forms of the Countly write API that the client speaks, as texts. Query keys come in
// the order the server's documentation lists them; JSON values are form-encoded with `escape`.
class CountlyRequests {
  public:
    CountlyRequests(std::string baseUrl, std::string appKey, std::string deviceId, std::string avatarUrl);

    const std::string& deviceId() const { return deviceId_; }

    std::string beginSession(const Json& metrics, const Json& userDetails) const;  // GET
    std::string heartbeat() const;                                                 // GET
    std::string userDetails(const Json& details) const;                            // GET
    std::string crash(const Json& crash) const;                                    // GET
    std::string bulkUrl() const;                                                   // POST
    // requests=<the batch's JSON list, form-encoded>
    static std::string bulkBody(std::string_view recordsJson);

    // The JSON objects sent.
    static Json metrics(const engine::DeviceInfo& device);
    Json sessionUserDetails(const PlayerView& player) const;  // name, username, picture[, email]
    Json updateUserDetails(const PlayerView& player) const;   // username, picture, name
    static Json crashObject(const engine::DeviceInfo& device, const engine::UnhandledError& error);
    std::string playerName(const PlayerView& player) const;
    std::string pictureUrl(const PlayerView& player) const;

    // Records of the queue.
    Json eventRecord(const Json& params) const;       // app_key, device_id, events: [the event]
    Json endSessionRecord(int64_t nowSeconds) const;  // device_id, end_session 1, timestamp as text
    static Json event(const Json& params);            // key, count, sum, segmentation, dur: those given

  private:
    std::string prefix() const;  // <base>/i?app_key=..&device_id=..

    std::string base_, appKey_, deviceId_, avatarUrl_;
};

// JSON text for the wire and the file: text with broken UTF-8 (an ad network's message) is mended,
// never a reason to throw.
std::string jsonText(const Json& value);
// A query value that is sent as it is when it needs no encoding (device ids and app keys always do),
// and form-encoded otherwise, so an odd identifier can never add keys of its own to the query.
std::string plainQueryValue(std::string_view value);

}  // namespace slots
