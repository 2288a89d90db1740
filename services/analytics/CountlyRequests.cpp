// Builds the Countly write-API requests: URLs with their query keys in order, the bulk body, and
// the JSON objects they carry (metrics, user details, crash). Nothing here touches the network.
#include "services/analytics/CountlyRequests.h"

#include <cmath>

#include "utilities/Format.h"

namespace slots {

// Indent -1 gives compact text on one line, and ensure_ascii false leaves non-ASCII characters as
// UTF-8 bytes. The queue stores these texts and joins them unchanged, so a different form here
// would change both the file and the requests.
std::string jsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One character outside the unreserved set sends the whole value through escape: "ab-12" returns
// as it is, "a&b" is encoded. An empty value stays empty.
std::string plainQueryValue(std::string_view value) {
    for (char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (!plain) return escape(value);
    }
    return std::string(value);
}

// The loop takes off repeated slashes ("host//" becomes "host"), and its empty check keeps back()
// from being called on an empty string.
CountlyRequests::CountlyRequests(std::string baseUrl, std::string appKey, std::string deviceId,
                                 std::string avatarUrl)
    : base_(std::move(baseUrl)),
      appKey_(std::move(appKey)),
      deviceId_(std::move(deviceId)),
      avatarUrl_(std::move(avatarUrl)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();  // the paths bring their own slash
}

// Ends without a separator, so whatever a caller adds must begin with "&".
std::string CountlyRequests::prefix() const {
    return base_ + "/i?app_key=" + plainQueryValue(appKey_) + "&device_id=" + plainQueryValue(deviceId_);
}

std::string CountlyRequests::beginSession(const Json& metrics, const Json& userDetails) const {
    return prefix() + "&begin_session=1&token_session=1&metrics=" + escape(jsonText(metrics)) +
           "&user_details=" + escape(jsonText(userDetails));
}

std::string CountlyRequests::heartbeat() const {
    // The 10 is in seconds and matches CountlyClient::kHeartbeatMs (10000 ms). Nothing derives one
    // from the other, so change them together.
    return prefix() + "&session_duration=10";
}

std::string CountlyRequests::userDetails(const Json& details) const {
    return prefix() + "&user_details=" + escape(jsonText(details));
}

std::string CountlyRequests::crash(const Json& crash) const {
    return prefix() + "&crash=" + escape(jsonText(crash));
}

std::string CountlyRequests::bulkUrl() const {
    // No device_id here: each bulk record carries its own, which is why takeBatch leaves out
    // records lacking one.
    return base_ + "/i/bulk?app_key=" + plainQueryValue(appKey_);
}

// The argument is already JSON text, as in Batch::records, so it is only form-encoded; dumping it
// again would turn the list into a quoted string.
std::string CountlyRequests::bulkBody(std::string_view recordsJson) {
    return "requests=" + escape(recordsJson);
}

Json CountlyRequests::metrics(const engine::DeviceInfo& device) {
    Json m = Json::object();
    m["_os"] = device.platformName();
    m["_os_version"] = device.platformVersion();
    m["_device"] = device.model();
    m["_resolution"] = std::to_string(device.pixelWidth()) + "x" + std::to_string(device.pixelHeight());
    m["_app_version"] = device.appVersion().empty() ? std::string("-1") : device.appVersion();
    return m;
}

// The identifier "not_signed_in" wins over a stored username; otherwise a missing username gives
// an empty text.
std::string CountlyRequests::playerName(const PlayerView& player) const {
    if (deviceId_ == "not_signed_in") return "not_signed_in";
    return player.username.value_or("");
}

std::string CountlyRequests::pictureUrl(const PlayerView& player) const {
    return avatarUrl_ + "/" + (player.avatar.empty() ? std::string("0") : player.avatar) + ".png";
}

// ordered_json keeps insertion order, so these assignments set the key order on the wire. Without
// an address the email key is left out, not sent empty.
Json CountlyRequests::sessionUserDetails(const PlayerView& player) const {
    Json d = Json::object();
    const std::string name = playerName(player);
    d["name"] = name;
    d["username"] = name;
    d["picture"] = pictureUrl(player);
    if (player.emailAddress) d["email"] = *player.emailAddress;
    return d;
}

Json CountlyRequests::updateUserDetails(const PlayerView& player) const {
    Json d = Json::object();
    const std::string name = playerName(player);
    d["username"] = name;
    d["picture"] = pictureUrl(player);
    d["name"] = name;
    return d;
}

// Starts from metrics, so a key added there also appears in crash reports.
Json CountlyRequests::crashObject(const engine::DeviceInfo& device, const engine::UnhandledError& error) {
    Json c = metrics(device);
    c["_cpu"] = device.architecture();
    c["_opengl"] = device.graphicsDriver();
    // The cast comes before the division to keep the fraction: 1500 becomes 1.5.
    c["_ram_current"] = static_cast<double>(device.scriptMemoryUsed()) / 1000;
    c["_disk_current"] = static_cast<double>(device.textureMemoryUsed()) / 1000;
    c["_name"] = error.message;
    c["_error"] = error.message + error.stackTrace;
    // Whole seconds, rounded down: 12999 ms gives 12. The integer cast makes the JSON show 12, not
    // 12.0.
    c["_run"] = static_cast<int64_t>(std::floor(device.msSinceStart() / 1000));
    return c;
}

Json CountlyRequests::event(const Json& params) {
    Json e = Json::object();
    if (!params.is_object()) return e;
    // Copies a member only when it is present and passes the type test, so a count given as the
    // text "3" is silently left out.
    auto copy = [&](const char* from, const char* to, bool (Json::*ok)() const noexcept) {
        auto it = params.find(from);
        if (it != params.end() && ((*it).*ok)()) e[to] = *it;
    };
    copy("key", "key", &Json::is_string);
    copy("count", "count", &Json::is_number);
    copy("sum", "sum", &Json::is_number);
    // Segmentation values are texts and numbers. An ad network's response may be a record or a flag:
    // it goes as its JSON text rather than being lost.
    if (auto it = params.find("segmentation"); it != params.end() && it->is_object()) {
        Json s = Json::object();
        for (auto m = it->begin(); m != it->end(); ++m) {
            // For example, 5 stays a number, true becomes the text "true", {"a":1} becomes its
            // JSON text, and null is dropped.
            if (m->is_string() || m->is_number())
                s[m.key()] = *m;
            else if (!m->is_null())
                s[m.key()] = jsonText(*m);
        }
        e["segmentation"] = std::move(s);
    }
    copy("duration", "dur", &Json::is_number);
    return e;
}

Json CountlyRequests::eventRecord(const Json& params) const {
    Json r = Json::object();
    r["app_key"] = appKey_;
    r["device_id"] = deviceId_;
    // Json::array forces a list; bare braces around a single Json value may be read as a copy of
    // that value.
    r["events"] = Json::array({event(params)});
    return r;
}

// Carries no app_key of its own, as bulkUrl supplies it; device_id must stay, since the queue
// marks a record sendable by it.
Json CountlyRequests::endSessionRecord(int64_t nowSeconds) const {
    Json r = Json::object();
    r["device_id"] = deviceId_;
    r["end_session"] = 1;
    r["timestamp"] = std::to_string(nowSeconds);
    return r;
}

}  // namespace slots
