#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/Database.h"

namespace slots_server {

// Bulk batches of a hundred events, form-encoded, run to tens of kilobytes; the game's own paths
// keep their 8 KiB limit.
inline constexpr size_t kMaxAnalyticsBodyBytes = 2 * 1024 * 1024;
inline constexpr size_t kMaxBulkRequests = 1000;
inline constexpr size_t kMaxEventsPerRequest = 1000;
inline constexpr size_t kMaxAnalyticsIdBytes = 256;

// Bounds on what one record may claim. An event's count is a whole number of 1 to kMaxEventCount,
// |sum| at most kMaxEventSum, dur 0 to kMaxEventSeconds: a number outside them refuses that event.
// A heartbeat adds at most kMaxSessionSecondsPerRequest (Countly caps one request's too), and a
// device's sessions begun on one UTC day hold at most a day's seconds in all.
inline constexpr int64_t kMaxEventCount = 1'000'000;
inline constexpr double kMaxEventSum = 1e12;
inline constexpr double kMaxEventSeconds = 7 * 86400.0;
inline constexpr int64_t kMaxSessionSecondsPerRequest = 86400;
inline constexpr int64_t kMaxSessionSecondsPerDay = 86400;
inline constexpr size_t kMaxCustomListItems = 1000;  // a custom property's list, past $push/$addToSet
inline constexpr size_t kMaxUserDetailsBytes = 256 * 1024;  // a device's stored user details, as JSON

// A reply of the write API: the status and its JSON body {"result": ...}.
struct AnalyticsReply {
    int status = 200;
    std::string body;
};

// What /admin/analytics shows.
struct AnalyticsSummary {
    struct Day {
        std::string day;  // YYYY-MM-DD, UTC
        int64_t sessions = 0, devices = 0, seconds = 0;
    };
    struct EventKey {
        std::string key;
        int64_t records = 0;
        double count = 0, sum = 0;
    };
    struct Crash {
        int64_t at = 0;
        std::string deviceId, os, appVersion, name;
    };
    std::vector<Day> days;
    std::vector<EventKey> events;
    std::vector<Crash> crashes;
    // By the device's own clock (the SDK's `hour` and `dow`): sessions begun and events, where known.
    struct Slot {
        int slot = 0;  // 0-23, or 0 (Sunday) to 6
        int64_t sessions = 0, events = 0;
    };
    std::vector<Slot> hours, weekdays;
};

// The request as it came, for `checksum256`: the query (without its '?') and the body.
struct RawRequest {
    std::string_view query, body;
};

// The collector for the Countly write API: /i (one request, its parameters in the query or a form
// body) and /i/bulk (a JSON list of such requests in `requests`). Sessions, events, user details and
// crash reports go to the server's database, each request in one transaction, before the reply.
class AnalyticsCollector {
  public:
    using Params = std::map<std::string, std::string>;  // decoded; the first of a repeated key

    // `appKeys`: the keys accepted; empty accepts any. With a `salt`, every request must carry
    // Countly's `checksum256` of its query or body with that salt.
    AnalyticsCollector(Database& db, std::set<std::string> appKeys, std::string salt = {});

    AnalyticsReply single(const Params& params, int64_t now, const RawRequest& raw = {});
    AnalyticsReply bulk(const Params& params, int64_t now, const RawRequest& raw = {});
    AnalyticsSummary summary();

  private:
    bool knownKey(const std::string& key) const { return appKeys_.empty() || appKeys_.count(key) > 0; }
    std::optional<AnalyticsReply> checksumRefusal(const Params& params, const RawRequest& raw) const;

    Database& db_;
    std::set<std::string> appKeys_;
    std::string salt_;
};

std::string analyticsPage(const AnalyticsSummary& summary);  // the admin page, everything escaped
// Whether an address is this machine's own (127.0.0.0/8, ::1, their IPv4-mapped forms).
bool isLoopbackAddress(const std::string& address);

}  // namespace slots_server
