// The Countly write-API collector.
//
// A request's values are texts when they come in a query or a form, and may be JSON values inside a
// bulk list; every reader here takes either. Within one request the steps run in the order the API
// gives them: begin_session, session_duration, events, user_details, crash, end_session. A device
// runs one session at a time, so a begin ends any session of the device still open (as of its last
// heartbeat). A heartbeat or an end belongs to the device's latest open session that began before it;
// an end written at one run's exit and sent by the next, after that run's begin, finds its session
// already ended and changes nothing, unless the device's clock runs ahead of the server's.
//
// Resends: the client keeps a bulk batch until the server's exact success body reaches it, so a reply
// lost after the commit brings the same batch again, maybe longer by what was queued since. For each
// device the collector keeps the fingerprints of the last batch it stored; a batch that begins with
// all of them is that batch again, and only the records after them are stored (one that they begin
// with is an older copy come late, and nothing of it is stored). Events carry no id or time stamp, so
// this cannot tell a resend from a next batch that repeats the last one exactly: such a batch (the
// same events, in the same order, twice running) is taken for a resend.
#include "server/Analytics.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "server/Input.h"

namespace slots_server {

namespace {

using nlohmann::json;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS analytics_sessions (
    id INTEGER PRIMARY KEY,
    app_key TEXT NOT NULL,
    device_id TEXT NOT NULL,
    began_at INTEGER NOT NULL,
    duration INTEGER NOT NULL DEFAULT 0,
    ended_at INTEGER,
    metrics TEXT NOT NULL DEFAULT '{}'
);
CREATE INDEX IF NOT EXISTS analytics_sessions_by_device ON analytics_sessions (app_key, device_id, id);
CREATE TABLE IF NOT EXISTS analytics_events (
    id INTEGER PRIMARY KEY,
    app_key TEXT NOT NULL,
    device_id TEXT NOT NULL,
    key TEXT NOT NULL,
    count REAL NOT NULL,
    sum REAL,
    dur REAL,
    segmentation TEXT,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS analytics_events_by_key ON analytics_events (key);
CREATE TABLE IF NOT EXISTS analytics_users (
    app_key TEXT NOT NULL,
    device_id TEXT NOT NULL,
    details TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (app_key, device_id)
);
CREATE TABLE IF NOT EXISTS analytics_crashes (
    id INTEGER PRIMARY KEY,
    app_key TEXT NOT NULL,
    device_id TEXT NOT NULL,
    name TEXT NOT NULL,
    error TEXT NOT NULL,
    os TEXT NOT NULL,
    app_version TEXT NOT NULL,
    crash TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS analytics_last_batch (
    app_key TEXT NOT NULL,
    device_id TEXT NOT NULL,
    fingerprints TEXT NOT NULL,
    PRIMARY KEY (app_key, device_id)
);
)sql";

AnalyticsReply result(int status, const std::string& text) {
    return {status, json{{"result", text}}.dump(-1, ' ', false, json::error_handler_t::replace)};
}

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A value that the API sends as JSON: inside a text (query, form) or as it stands (a bulk list).
json jsonValue(const json& request, const char* key) {
    auto it = request.find(key);
    if (it == request.end()) return nullptr;
    if (it->is_string()) {
        auto parsed = boundedJson(it->get_ref<const std::string&>(), kMaxAnalyticsBodyBytes);
        return parsed ? std::move(*parsed) : json(nullptr);
    }
    return *it;
}

std::optional<std::string> idText(const json& request, const char* key) {
    auto it = request.find(key);
    if (it == request.end()) return std::nullopt;
    std::string s;
    if (it->is_string())
        s = it->get<std::string>();
    else if (it->is_number_integer())
        s = it->dump();
    else
        return std::nullopt;
    // A NUL would end the id early in whatever reads it as C text: refused, as on the game's paths.
    if (s.empty() || s.size() > kMaxAnalyticsIdBytes || s.find('\0') != std::string::npos)
        return std::nullopt;
    return s;
}

// A whole number given as a number or a decimal text.
std::optional<int64_t> wholeNumber(const json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s.empty() || s.size() > 16) return std::nullopt;
        int64_t n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return std::nullopt;
}

std::optional<int64_t> wholeNumber(const json& request, const char* key) {
    auto it = request.find(key);
    return it == request.end() ? std::nullopt : wholeNumber(*it);
}

std::optional<double> finiteNumber(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double d = it->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Countly's timestamps: seconds (10 digits), or milliseconds (13) from the SDKs that send them.
// Anything else is no time and gives `fallback`; a time ahead of the server's clock is taken as now.
int64_t timeOf(std::optional<int64_t> stamp, int64_t now, int64_t fallback) {
    if (!stamp) return fallback;
    int64_t at;
    if (*stamp >= 1'000'000'000 && *stamp <= 9'999'999'999)
        at = *stamp;
    else if (*stamp >= 1'000'000'000'000 && *stamp <= 9'999'999'999'999)
        at = *stamp / 1000;
    else
        return fallback;
    return std::min(at, now);
}

std::string textMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// FNV-1a over a record's text with its keys sorted (nlohmann::json keeps them so): the same record
// gives the same fingerprint however its keys were ordered on the wire.
std::string fingerprint(const json& record) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : dumped(record)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

void bindOptional(Statement::Binding& b, int index, std::optional<double> v) {
    if (v)
        b.bind(index, *v);
    else
        b.bindOrNull(index, std::optional<int64_t>());
}

}  // namespace

AnalyticsCollector::AnalyticsCollector(Database& db, std::set<std::string> appKeys)
    : db_(db), appKeys_(std::move(appKeys)) {
    db_.write([](Connection& c) { c.exec(kSchema); });
}

bool AnalyticsCollector::store(Connection& c, const json& request, const std::string& fallbackKey,
                               int64_t now) {
    std::optional<std::string> key = idText(request, "app_key");
    if (!key && !fallbackKey.empty()) key = fallbackKey;
    const std::optional<std::string> device = idText(request, "device_id");
    if (!key || !device || !knownKey(*key)) return false;
    const int64_t at = timeOf(wholeNumber(request, "timestamp"), now, now);
    auto flag = [&](const char* name) { return wholeNumber(request, name).value_or(0) == 1; };
    const char* kOpenSession =
        "SELECT id FROM analytics_sessions WHERE app_key = ?1 AND device_id = ?2 AND ended_at IS NULL "
        "AND began_at < ?3 ORDER BY id DESC LIMIT 1";
    // A heartbeat is live: it belongs to the open session whenever it began. An end may come a run late.
    auto openSession = [&](bool live) -> std::optional<int64_t> {
        auto q = c.prepare(kOpenSession).use();
        q.bind(1, *key).bind(2, *device).bind(3, live ? std::numeric_limits<int64_t>::max() : at);
        if (!q.step()) return std::nullopt;
        return q.integer(0);
    };

    if (flag("begin_session")) {
        // A device runs one session at a time: one still open is over, as of its last heartbeat.
        c.prepare(
             "UPDATE analytics_sessions SET ended_at = began_at + duration "
             "WHERE app_key = ?1 AND device_id = ?2 AND ended_at IS NULL")
            .use()
            .bind(1, *key)
            .bind(2, *device)
            .step();
        json metrics = jsonValue(request, "metrics");
        c.prepare(
             "INSERT INTO analytics_sessions (app_key, device_id, began_at, metrics) VALUES (?1, ?2, ?3, ?4)")
            .use()
            .bind(1, *key)
            .bind(2, *device)
            .bind(3, at)
            .bind(4, dumped(metrics.is_object() ? metrics : json::object()))
            .step();
    }
    if (auto duration = wholeNumber(request, "session_duration"); duration && *duration > 0) {
        if (auto id = openSession(true))
            c.prepare("UPDATE analytics_sessions SET duration = duration + ?2 WHERE id = ?1")
                .use()
                .bind(1, *id)
                .bind(2, std::min<int64_t>(*duration, 86400))
                .step();
    }
    if (json events = jsonValue(request, "events"); events.is_array()) {
        size_t n = 0;
        for (const json& e : events) {
            if (++n > kMaxEventsPerRequest) break;
            if (!e.is_object() || !e.contains("key") || !e["key"].is_string() ||
                e["key"].get_ref<const std::string&>().empty())
                continue;
            auto seg = e.find("segmentation");
            auto insert = c.prepare(
                               "INSERT INTO analytics_events (app_key, device_id, key, count, sum, dur, "
                               "segmentation, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
                              .use();
            insert.bind(1, *key).bind(2, *device).bind(3, e["key"].get_ref<const std::string&>());
            insert.bind(4, finiteNumber(e, "count").value_or(1.0));
            bindOptional(insert, 5, finiteNumber(e, "sum"));
            bindOptional(insert, 6, finiteNumber(e, "dur"));
            insert.bindOrNull(7, seg != e.end() && seg->is_object() ? std::optional<std::string>(dumped(*seg))
                                                                    : std::nullopt);
            insert.bind(
                8, timeOf(e.contains("timestamp") ? wholeNumber(e["timestamp"]) : std::nullopt, now, at));
            insert.step();
        }
    }
    if (json details = jsonValue(request, "user_details"); details.is_object()) {
        json merged = json::object();
        {
            auto q =
                c.prepare("SELECT details FROM analytics_users WHERE app_key = ?1 AND device_id = ?2").use();
            q.bind(1, *key).bind(2, *device);
            if (q.step()) {
                // Our own text, but built from what clients sent: read with the same bound.
                auto stored = boundedJson(q.text(0), std::numeric_limits<size_t>::max());
                merged = stored && stored->is_object() ? std::move(*stored) : json::object();
            }
        }
        for (auto it = details.begin(); it != details.end(); ++it) {
            if (it.key() == "custom" && it->is_object() && merged["custom"].is_object())
                merged["custom"].update(*it);
            else
                merged[it.key()] = *it;
        }
        c.prepare(
             "INSERT INTO analytics_users (app_key, device_id, details, updated_at) VALUES (?1, ?2, ?3, ?4) "
             "ON CONFLICT (app_key, device_id) DO UPDATE SET details = ?3, updated_at = ?4")
            .use()
            .bind(1, *key)
            .bind(2, *device)
            .bind(3, dumped(merged))
            .bind(4, at)
            .step();
    }
    if (json crash = jsonValue(request, "crash"); crash.is_object()) {
        std::string name = textMember(crash, "_name");
        const std::string error = textMember(crash, "_error");
        if (name.empty()) name = error.substr(0, error.find('\n'));
        c.prepare(
             "INSERT INTO analytics_crashes (app_key, device_id, name, error, os, app_version, crash, at) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .use()
            .bind(1, *key)
            .bind(2, *device)
            .bind(3, name)
            .bind(4, error)
            .bind(5, textMember(crash, "_os"))
            .bind(6, textMember(crash, "_app_version"))
            .bind(7, dumped(crash))
            .bind(8, at)
            .step();
    }
    if (flag("end_session")) {
        if (auto id = openSession(false))
            c.prepare("UPDATE analytics_sessions SET ended_at = ?2 WHERE id = ?1")
                .use()
                .bind(1, *id)
                .bind(2, at)
                .step();
    }
    return true;
}

AnalyticsReply AnalyticsCollector::single(const Params& params, int64_t now) {
    json request = json::object();
    for (const auto& [k, v] : params) request[k] = v;
    if (!idText(request, "app_key") || !idText(request, "device_id"))
        return result(400, "Missing parameter \"app_key\" or \"device_id\"");
    if (!knownKey(request["app_key"].get<std::string>())) return result(400, "App does not exist");
    db_.write([&](Connection& c) { store(c, request, "", now); });
    return result(200, "Success");
}

AnalyticsReply AnalyticsCollector::bulk(const Params& params, int64_t now) {
    auto it = params.find("requests");
    if (it == params.end()) return result(400, "Missing parameter \"requests\"");
    const auto parsed = boundedJson(it->second, kMaxAnalyticsBodyBytes);
    if (!parsed || !parsed->is_array()) return result(400, "Parameter \"requests\" must be a JSON array");
    const json& requests = *parsed;
    if (requests.size() > kMaxBulkRequests) return result(400, "Too many requests in one bulk");
    std::string fallbackKey;
    if (auto k = params.find("app_key"); k != params.end()) fallbackKey = k->second;

    // Each device's part of the batch, in order, by fingerprint.
    struct Part {
        std::vector<std::string> prints;
        size_t skip = 0;
    };
    std::map<std::pair<std::string, std::string>, Part> parts;
    std::vector<const Part*> partOf(requests.size(), nullptr);
    for (size_t i = 0; i < requests.size(); ++i) {
        const json& r = requests[i];
        if (!r.is_object()) continue;
        std::optional<std::string> key = idText(r, "app_key");
        if (!key && !fallbackKey.empty()) key = fallbackKey;
        const std::optional<std::string> device = idText(r, "device_id");
        if (!key || !device) continue;
        Part& p = parts[{*key, *device}];
        p.prints.push_back(fingerprint(r));
        partOf[i] = &p;
    }
    db_.write([&](Connection& c) {
        for (auto& [id, part] : parts) {
            auto q =
                c.prepare(
                     "SELECT fingerprints FROM analytics_last_batch WHERE app_key = ?1 AND device_id = ?2")
                    .use();
            q.bind(1, id.first).bind(2, id.second);
            if (!q.step()) continue;
            const auto stored = boundedJson(q.text(0), std::numeric_limits<size_t>::max());
            if (!stored || !stored->is_array() || stored->empty()) continue;
            const json& last = *stored;
            // Either the last batch again, maybe longer, or an older copy of it arriving late (sent by a
            // run that was killed, overtaken by the next run's): the shorter one leads the longer.
            const size_t common = std::min(last.size(), part.prints.size());
            bool leads = true;
            for (size_t i = 0; i < common && leads; ++i) leads = last[i] == part.prints[i];
            if (!leads) continue;
            part.skip = common;
            if (part.prints.size() < last.size()) part.prints = last.get<std::vector<std::string>>();
        }
        std::map<const Part*, size_t> skipped;
        for (size_t i = 0; i < requests.size(); ++i) {
            if (const Part* p = partOf[i]; p && skipped[p] < p->skip) {
                ++skipped[p];
                continue;
            }
            if (requests[i].is_object()) store(c, requests[i], fallbackKey, now);
        }
        for (const auto& [id, part] : parts)
            c.prepare(
                 "INSERT INTO analytics_last_batch (app_key, device_id, fingerprints) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (app_key, device_id) DO UPDATE SET fingerprints = ?3")
                .use()
                .bind(1, id.first)
                .bind(2, id.second)
                .bind(3, json(part.prints).dump())
                .step();
    });
    return result(200, "Success");
}

AnalyticsSummary AnalyticsCollector::summary() {
    AnalyticsSummary s;
    db_.read([&](Connection& c) {
        auto days = c.prepare(
                         "SELECT strftime('%Y-%m-%d', began_at, 'unixepoch') AS day, count(*), "
                         "count(DISTINCT device_id), total(duration) FROM analytics_sessions "
                         "GROUP BY day ORDER BY day DESC LIMIT 60")
                        .use();
        while (days.step())
            s.days.push_back({days.text(0), days.integer(1), days.integer(2), days.integer(3)});
        auto events = c.prepare(
                           "SELECT key, count(*), total(count), total(sum) FROM analytics_events "
                           "GROUP BY key ORDER BY count(*) DESC, key LIMIT 200")
                          .use();
        while (events.step())
            s.events.push_back({events.text(0), events.integer(1), events.real(2), events.real(3)});
        auto crashes = c.prepare(
                            "SELECT at, device_id, os, app_version, name FROM analytics_crashes "
                            "ORDER BY id DESC LIMIT 50")
                           .use();
        while (crashes.step())
            s.crashes.push_back(
                {crashes.integer(0), crashes.text(1), crashes.text(2), crashes.text(3), crashes.text(4)});
    });
    return s;
}

namespace {

std::string cell(const std::string& text) {
    return "<td>" + htmlEscape(text) + "</td>";
}

std::string number(double v) {
    char buf[64];
    if (std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string utcTime(int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "-";
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Device ids are the only credential the game's protocol has: the page shows their first characters.
std::string shortId(const std::string& id) {
    return id.size() > 4 ? id.substr(0, 4) + "..." : id;
}

}  // namespace

std::string analyticsPage(const AnalyticsSummary& s) {
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Analytics</title><style>"
        "body{font-family:sans-serif;margin:1.2em;color:#222}table{border-collapse:collapse;margin-bottom:"
        "2em}"
        "th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left}th{background:#eee}"
        "</style></head><body>\n<h1>Analytics</h1>\n";
    h += "<h2>Sessions per day (UTC)</h2>\n<table id=\"sessions\"><tr><th>day</th><th>sessions</th>"
         "<th>devices</th><th>seconds</th></tr>\n";
    for (const auto& d : s.days)
        h += "<tr>" + cell(d.day) + cell(std::to_string(d.sessions)) + cell(std::to_string(d.devices)) +
             cell(std::to_string(d.seconds)) + "</tr>\n";
    h += "</table>\n<h2>Events by key</h2>\n<table id=\"events\"><tr><th>key</th><th>records</th>"
         "<th>count</th><th>sum</th></tr>\n";
    for (const auto& e : s.events)
        h += "<tr>" + cell(e.key) + cell(std::to_string(e.records)) + cell(number(e.count)) +
             cell(number(e.sum)) + "</tr>\n";
    h += "</table>\n<h2>Latest crashes</h2>\n<table id=\"crashes\"><tr><th>time (UTC)</th><th>device</th>"
         "<th>os</th><th>app version</th><th>error</th></tr>\n";
    for (const auto& c : s.crashes)
        h += "<tr>" + cell(utcTime(c.at)) + cell(shortId(c.deviceId)) + cell(c.os) + cell(c.appVersion) +
             cell(c.name) + "</tr>\n";
    h += "</table>\n</body></html>\n";
    return h;
}

bool isLoopbackAddress(const std::string& address) {
    return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

}  // namespace slots_server
