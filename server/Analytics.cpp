// The Countly write-API collector.
//
// A request's values are texts when they come in a query or a form, and may be JSON values inside a
// bulk list; every reader here takes either. Within one request the steps run in the order the API
// gives them: old_device_id, begin_session, session_duration, events, user_details, crash,
// end_session. A device runs one session at a time, so a begin ends any session of the device still
// open (as of its last heartbeat). A heartbeat or an end belongs to the device's latest open session
// that began before it; an end written at one run's exit and sent by the next, after that run's
// begin, finds its session already ended and changes nothing, unless the device's clock runs ahead of
// the server's.
//
// Every record of every bulk batch is stored, as Countly stores it. Events carry no id, so a batch
// sent again after its reply was lost cannot be told from a next batch that repeats real events
// (the game sends identical "Ads:loaded" events running): such a resend is stored twice, as with
// Countly, rather than real repeats dropped.
#include "server/Analytics.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "server/Input.h"
#include "utilities/Sha256.h"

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
CREATE INDEX IF NOT EXISTS analytics_events_by_device ON analytics_events (app_key, device_id);
CREATE INDEX IF NOT EXISTS analytics_crashes_by_device ON analytics_crashes (app_key, device_id);
-- The resend check's state of earlier versions: every bulk record is stored now.
DROP TABLE IF EXISTS analytics_last_batch;
)sql";

// Columns added since the first version, added to older files as they open (NULL in old rows).
struct AddedColumn {
    const char* table;
    const char* column;
    const char* add;
} constexpr kAddedColumns[] = {
    {"analytics_sessions", "hour", "ALTER TABLE analytics_sessions ADD COLUMN hour INTEGER"},
    {"analytics_sessions", "dow", "ALTER TABLE analytics_sessions ADD COLUMN dow INTEGER"},
    {"analytics_sessions", "tz", "ALTER TABLE analytics_sessions ADD COLUMN tz INTEGER"},
    {"analytics_events", "hour", "ALTER TABLE analytics_events ADD COLUMN hour INTEGER"},
    {"analytics_events", "dow", "ALTER TABLE analytics_events ADD COLUMN dow INTEGER"},
    {"analytics_events", "tz", "ALTER TABLE analytics_events ADD COLUMN tz INTEGER"},
};

AnalyticsReply result(int status, const std::string& text) {
    return {status, json{{"result", text}}.dump(-1, ' ', false, json::error_handler_t::replace)};
}

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A value that the API sends as JSON: inside a text (query, form) or as it stands (a bulk list). A
// text is parsed into `owner`; a value of the request is looked at where it is.
const json& jsonValue(const json& request, const char* key, json& owner) {
    auto it = request.find(key);
    if (it == request.end()) return owner;
    if (it->is_string()) {
        if (auto parsed = boundedJson(it->get_ref<const std::string&>(), kMaxAnalyticsBodyBytes))
            owner = std::move(*parsed);
        return owner;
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

std::string_view textMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                                 : std::string_view();
}

void bindOptional(Statement::Binding& b, int index, std::optional<double> v) {
    if (v)
        b.bind(index, *v);
    else
        b.bindOrNull(index, std::optional<int64_t>());
}

// A whole number in [lo, hi] given as a number or a decimal text; anything else is unknown.
std::optional<int64_t> boundedWhole(const json& object, const char* key, int64_t lo, int64_t hi) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    std::optional<int64_t> n;
    if (it->is_string() && it->get_ref<const std::string&>().starts_with('-')) {
        n = wholeNumber(json(it->get_ref<const std::string&>().substr(1)));
        if (n) n = -*n;
    } else {
        n = wholeNumber(*it);
    }
    return n && *n >= lo && *n <= hi ? n : std::nullopt;
}

// The SDK's view of the device's clock: hour of day, day of week (0 is Sunday), offset in minutes.
struct LocalTime {
    std::optional<int64_t> hour, dow, tz;
};

LocalTime localTime(const json& object, const LocalTime& fallback) {
    LocalTime t;
    t.hour = boundedWhole(object, "hour", 0, 23);
    t.dow = boundedWhole(object, "dow", 0, 6);
    t.tz = boundedWhole(object, "tz", -12 * 60, 14 * 60);
    if (!t.hour) t.hour = fallback.hour;
    if (!t.dow) t.dow = fallback.dow;
    if (!t.tz) t.tz = fallback.tz;
    return t;
}

// An event's count, sum and dur within their bounds; nothing when one is out of them (the event is
// refused). A count that is missing, no number or 0 is 1 and a fractional one is cut to a whole
// number, as Countly reads it; a sum or dur that is no number is no value.
struct EventValues {
    double count = 1;
    std::optional<double> sum, dur;
};

std::optional<EventValues> eventValues(const json& e) {
    EventValues v;
    if (auto it = e.find("count"); it != e.end() && it->is_number()) {
        const double d = it->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        if (d != 0) {
            v.count = std::trunc(d);
            if (v.count < 1 || v.count > kMaxEventCount) return std::nullopt;
        }
    }
    if (auto it = e.find("sum"); it != e.end() && it->is_number()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > kMaxEventSum) return std::nullopt;
        v.sum = d;
    }
    if (auto it = e.find("dur"); it != e.end() && it->is_number()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || d < 0 || d > kMaxEventSeconds) return std::nullopt;
        v.dur = d;
    }
    return v;
}

std::optional<int64_t> asInteger(const json& v) {
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())
                   ? std::optional<int64_t>(static_cast<int64_t>(v.get<uint64_t>()))
                   : std::nullopt;
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

// $inc and $mul on a stored number (none stored counts as 0): whole while both are and it fits,
// otherwise a finite double, otherwise no change.
std::optional<json> arithmetic(const json* stored, const json& by, bool multiply) {
    if (!by.is_number() || (stored && !stored->is_number())) return std::nullopt;
    const json base = stored ? *stored : json(0);
    const auto a = asInteger(base), b = asInteger(by);
    int64_t whole;
    if (a && b &&
        !(multiply ? __builtin_mul_overflow(*a, *b, &whole) : __builtin_add_overflow(*a, *b, &whole)))
        return json(whole);
    const double d = multiply ? base.get<double>() * by.get<double>() : base.get<double>() + by.get<double>();
    return std::isfinite(d) ? std::optional<json>(d) : std::nullopt;
}

// The values a list modifier names: its list's items, or the one value.
std::vector<json> listValues(const json& arg) {
    return arg.is_array() ? arg.get<std::vector<json>>() : std::vector<json>{arg};
}

// Countly's custom-property modifiers ({"coins": {"$inc": 5}}) applied to the stored properties;
// any other value is set as it is. A modifier that cannot apply to what is stored (a number to add
// to a text, a value to push to a non-list) changes nothing, as MongoDB refuses it under Countly,
// and an unknown modifier is dropped: modifiers are never stored as values.
void applyCustom(json& stored, const json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::string& name = it.key();
        const json& change = *it;
        bool modifiers = change.is_object() && !change.empty();
        for (auto m = change.begin(); modifiers && m != change.end(); ++m)
            modifiers = m.key().starts_with('$');
        if (!modifiers) {
            stored[name] = change;
            continue;
        }
        for (auto m = change.begin(); m != change.end(); ++m) {
            const std::string& op = m.key();
            const json& arg = *m;
            auto at = stored.find(name);
            const json* current = at == stored.end() ? nullptr : &*at;
            if (op == "$setOnce") {
                if (!current) stored[name] = arg;
            } else if (op == "$inc" || op == "$mul") {
                if (auto v = arithmetic(current, arg, op == "$mul")) stored[name] = std::move(*v);
            } else if (op == "$max" || op == "$min") {
                if (!arg.is_number() || !std::isfinite(arg.get<double>())) continue;
                if (!current ||
                    (current->is_number() && (op == "$max" ? arg.get<double>() > current->get<double>()
                                                           : arg.get<double>() < current->get<double>())))
                    stored[name] = arg;
            } else if (op == "$push" || op == "$addToSet" || op == "$pull") {
                if (current && !current->is_array()) continue;
                json list = current ? *current : json::array();
                for (const json& v : listValues(arg)) {
                    const bool present = std::find(list.begin(), list.end(), v) != list.end();
                    if (op == "$pull")
                        list.erase(std::remove(list.begin(), list.end(), v), list.end());
                    else if ((op == "$push" || !present) && list.size() < kMaxCustomListItems)
                        list.push_back(v);
                }
                if (current || op != "$pull") stored[name] = std::move(list);
            }
        }
    }
}

// A device's user details as stored, an object (none: {}).
json storedDetails(Connection& c, const std::string& key, const std::string& device) {
    auto q = c.prepare("SELECT details FROM analytics_users WHERE app_key = ?1 AND device_id = ?2").use();
    q.bind(1, key).bind(2, device);
    if (!q.step()) return json::object();
    // Our own text, but built from what clients sent: read with the same bound.
    auto stored = boundedJson(q.text(0), std::numeric_limits<size_t>::max());
    return stored && stored->is_object() ? std::move(*stored) : json::object();
}

void writeDetails(Connection& c, const std::string& key, const std::string& device,
                  const std::string& details, int64_t at) {
    c.prepare(
         "INSERT INTO analytics_users (app_key, device_id, details, updated_at) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (app_key, device_id) DO UPDATE SET details = ?3, updated_at = ?4")
        .use()
        .bind(1, key)
        .bind(2, device)
        .bind(3, details)
        .bind(4, at)
        .step();
}

// old_device_id: the old device's sessions, events and crashes become the new one's, and its user
// details fill in what the new one's lack (the new id's own values win); the old id is gone.
void mergeDevice(Connection& c, const std::string& key, const std::string& from, const std::string& to,
                 int64_t at) {
    for (const char* sql :
         {"UPDATE analytics_sessions SET device_id = ?3 WHERE app_key = ?1 AND device_id = ?2",
          "UPDATE analytics_events SET device_id = ?3 WHERE app_key = ?1 AND device_id = ?2",
          "UPDATE analytics_crashes SET device_id = ?3 WHERE app_key = ?1 AND device_id = ?2"})
        c.prepare(sql).use().bind(1, key).bind(2, from).bind(3, to).step();
    {
        auto exists = c.prepare("SELECT 1 FROM analytics_users WHERE app_key = ?1 AND device_id = ?2").use();
        exists.bind(1, key).bind(2, from);
        if (!exists.step()) return;
    }
    json merged = storedDetails(c, key, from);
    const json mine = storedDetails(c, key, to);
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        if (it.key() == "custom" && it->is_object() && merged["custom"].is_object())
            merged["custom"].update(*it);
        else
            merged[it.key()] = *it;
    }
    writeDetails(c, key, to, dumped(merged), at);  // kept whole, however long: nothing of either is lost
    c.prepare("DELETE FROM analytics_users WHERE app_key = ?1 AND device_id = ?2")
        .use()
        .bind(1, key)
        .bind(2, from)
        .step();
}

std::string upperHex(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// JavaScript's String.replace with a text: the first occurrence only.
void replaceFirst(std::string& s, const std::string& what) {
    if (auto at = s.find(what); at != std::string::npos) s.erase(at, what.size());
}

}  // namespace

AnalyticsCollector::AnalyticsCollector(Database& db, std::set<std::string> appKeys, std::string salt)
    : db_(db), appKeys_(std::move(appKeys)), salt_(std::move(salt)) {
    db_.write([](Connection& c) {
        c.exec(kSchema);
        for (const AddedColumn& a : kAddedColumns) {
            auto q = c.prepare("SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2").use();
            q.bind(1, std::string_view(a.table)).bind(2, std::string_view(a.column));
            const bool present = q.step() && q.integer(0) > 0;
            if (!present) c.exec(a.add);
        }
    });
}

// Countly's rule: the SHA-256 of the query, or of the body, without its checksum256 parameter, and
// the salt after it, in hex of either case.
std::optional<AnalyticsReply> AnalyticsCollector::checksumRefusal(const Params& params,
                                                                  const RawRequest& raw) const {
    if (salt_.empty()) return std::nullopt;
    auto given = params.find("checksum256");
    if (given == params.end()) return result(400, "Request does not have checksum");
    const std::string expected = upperHex(given->second);
    for (std::string_view payload : {raw.query, raw.body}) {
        std::string text(payload);
        replaceFirst(text, "&checksum256=" + given->second);
        replaceFirst(text, "checksum256=" + given->second);
        if (upperHex(slots::sha256Hex(text + salt_)) == expected) return std::nullopt;
    }
    return result(400, "Request does not match checksum");
}

namespace {

// A request of the API read and checked before the write: what the writer binds, texts already
// dumped. Everything that needs no stored state is done here, on the caller's thread, so that the
// writer's turn, which every other write waits for, runs statements only.
struct Span {
    size_t at = 0, size = 0;
};

struct EventRow {
    Span key;
    EventValues values;
    std::optional<Span> segmentation;
    int64_t at = 0;
    LocalTime local;
};

struct CrashRow {
    Span name, error, os, appVersion, text;
};

struct Entry {
    Span appKey, deviceId;
    std::optional<Span> oldDeviceId;  // only when it names another device
    int64_t at = 0;
    LocalTime local;
    bool begin = false, end = false;
    Span metrics;                     // with begin: the metrics object, dumped
    std::optional<int64_t> duration;  // a heartbeat's seconds, more than 0
    size_t firstEvent = 0, events = 0;
    json userDetails;  // an object, or null: applied to the stored details in the write
    std::optional<CrashRow> crash;
};

// The requests of one /i or /i/bulk. Their texts share one buffer and their events one list, so a
// bulk of a hundred requests costs a few allocations rather than a few per request.
struct Batch {
    std::string texts;
    std::vector<Entry> entries;
    std::vector<EventRow> events;

    Span add(std::string_view s) {
        const Span span{texts.size(), s.size()};
        texts.append(s);
        return span;
    }
    // The value's JSON text, as dump() writes it, appended to the buffer.
    Span addJson(const json& j) {
        const size_t at = texts.size();
        nlohmann::detail::serializer<json> out(nlohmann::detail::output_adapter<char>(texts), ' ',
                                               json::error_handler_t::replace);
        out.dump(j, false, false, 0);
        return {at, texts.size() - at};
    }
    std::string_view text(Span s) const { return std::string_view(texts).substr(s.at, s.size); }
};

// An id as idText takes it, added to the batch's texts.
std::optional<Span> idSpan(Batch& batch, const json& request, const char* key) {
    auto it = request.find(key);
    if (it == request.end()) return std::nullopt;
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (s.empty() || s.size() > kMaxAnalyticsIdBytes || s.find('\0') != std::string::npos)
            return std::nullopt;
        return batch.add(s);
    }
    if (auto id = idText(request, key)) return batch.add(*id);
    return std::nullopt;
}

// Reads one request into the batch. False, and nothing added, when it lacks app_key or device_id or
// names an app that is not taken.
template <typename Known>
bool prepareEntry(Batch& batch, const json& request, std::string_view fallbackKey, int64_t now,
                  const Known& known) {
    const size_t textsBefore = batch.texts.size();
    Entry e;
    std::optional<Span> key = idSpan(batch, request, "app_key");
    if (!key && !fallbackKey.empty()) key = batch.add(fallbackKey);
    const std::optional<Span> device = idSpan(batch, request, "device_id");
    if (!key || !device || !known(batch.text(*key))) {
        batch.texts.resize(textsBefore);
        return false;
    }
    e.appKey = *key;
    e.deviceId = *device;
    e.at = timeOf(wholeNumber(request, "timestamp"), now, now);
    e.local = localTime(request, {});
    auto flag = [&](const char* name) { return wholeNumber(request, name).value_or(0) == 1; };

    if (auto old = idSpan(batch, request, "old_device_id"); old && batch.text(*old) != batch.text(*device))
        e.oldDeviceId = old;
    e.begin = flag("begin_session");
    if (e.begin) {
        json owner;
        const json& metrics = jsonValue(request, "metrics", owner);
        e.metrics = batch.addJson(metrics.is_object() ? metrics : json::object());
    }
    if (auto duration = wholeNumber(request, "session_duration"); duration && *duration > 0)
        e.duration = duration;
    e.firstEvent = batch.events.size();
    {
        json owner;
        if (const json& events = jsonValue(request, "events", owner); events.is_array()) {
            size_t n = 0;
            for (const json& ev : events) {
                if (++n > kMaxEventsPerRequest) break;
                if (!ev.is_object()) continue;
                auto k = ev.find("key");
                if (k == ev.end() || !k->is_string() || k->get_ref<const std::string&>().empty()) continue;
                const auto values = eventValues(ev);
                if (!values) continue;
                EventRow row;
                row.key = batch.add(k->get_ref<const std::string&>());
                row.values = *values;
                if (auto seg = ev.find("segmentation"); seg != ev.end() && seg->is_object())
                    row.segmentation = batch.addJson(*seg);
                auto stamp = ev.find("timestamp");
                row.at = timeOf(stamp != ev.end() ? wholeNumber(*stamp) : std::nullopt, now, e.at);
                row.local = localTime(ev, e.local);
                batch.events.push_back(row);
            }
        }
    }
    e.events = batch.events.size() - e.firstEvent;
    {
        json owner;
        if (const json& details = jsonValue(request, "user_details", owner); details.is_object())
            e.userDetails = &details == &owner ? std::move(owner) : details;
    }
    {
        json owner;
        if (const json& crash = jsonValue(request, "crash", owner); crash.is_object()) {
            CrashRow row;
            const std::string_view error = textMember(crash, "_error");
            std::string_view name = textMember(crash, "_name");
            if (name.empty()) name = error.substr(0, error.find('\n'));
            row.name = batch.add(name);
            row.error = batch.add(error);
            row.os = batch.add(textMember(crash, "_os"));
            row.appVersion = batch.add(textMember(crash, "_app_version"));
            row.text = batch.addJson(crash);
            e.crash = row;
        }
    }
    e.end = flag("end_session");
    batch.entries.push_back(std::move(e));
    return true;
}

// One request's statements, in the API's order: old_device_id, begin_session, session_duration,
// events, user_details, crash, end_session. What depends on the stored state is decided here.
void storeEntry(Connection& c, const Batch& batch, const Entry& e) {
    const std::string_view key = batch.text(e.appKey), device = batch.text(e.deviceId);
    const int64_t at = e.at;
    const char* kOpenSession =
        "SELECT id, began_at FROM analytics_sessions WHERE app_key = ?1 AND device_id = ?2 AND ended_at IS "
        "NULL AND began_at < ?3 ORDER BY id DESC LIMIT 1";
    struct Open {
        int64_t id, beganAt;
    };
    // A heartbeat is live: it belongs to the open session whenever it began. An end may come a run late.
    auto openSession = [&](bool live) -> std::optional<Open> {
        auto q = c.prepare(kOpenSession).use();
        q.bind(1, key).bind(2, device).bind(3, live ? std::numeric_limits<int64_t>::max() : at);
        if (!q.step()) return std::nullopt;
        return Open{q.integer(0), q.integer(1)};
    };

    if (e.oldDeviceId)
        mergeDevice(c, std::string(key), std::string(batch.text(*e.oldDeviceId)), std::string(device), at);
    if (e.begin) {
        // A device runs one session at a time: one still open is over, as of its last heartbeat.
        c.prepare(
             "UPDATE analytics_sessions SET ended_at = began_at + duration "
             "WHERE app_key = ?1 AND device_id = ?2 AND ended_at IS NULL")
            .use()
            .bind(1, key)
            .bind(2, device)
            .step();
        c.prepare(
             "INSERT INTO analytics_sessions (app_key, device_id, began_at, metrics, hour, dow, tz) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .use()
            .bind(1, key)
            .bind(2, device)
            .bind(3, at)
            .bind(4, batch.text(e.metrics))
            .bindOrNull(5, e.local.hour)
            .bindOrNull(6, e.local.dow)
            .bindOrNull(7, e.local.tz)
            .step();
    }
    if (e.duration) {
        if (auto open = openSession(true)) {
            // What the device's sessions begun on that UTC day already hold bounds what this one adds.
            const int64_t day = open->beganAt - open->beganAt % 86400;
            auto held =
                c.prepare(
                     "SELECT total(duration) FROM analytics_sessions WHERE app_key = ?1 AND device_id = ?2 "
                     "AND began_at >= ?3 AND began_at < ?3 + 86400")
                    .use();
            held.bind(1, key).bind(2, device).bind(3, day);
            const int64_t used = held.step() ? static_cast<int64_t>(held.real(0)) : 0;
            const int64_t add =
                std::min({*e.duration, kMaxSessionSecondsPerRequest, kMaxSessionSecondsPerDay - used});
            if (add > 0)
                c.prepare("UPDATE analytics_sessions SET duration = duration + ?2 WHERE id = ?1")
                    .use()
                    .bind(1, open->id)
                    .bind(2, add)
                    .step();
        }
    }
    for (size_t i = e.firstEvent; i < e.firstEvent + e.events; ++i) {
        const EventRow& row = batch.events[i];
        auto insert = c.prepare(
                           "INSERT INTO analytics_events (app_key, device_id, key, count, sum, dur, "
                           "segmentation, at, hour, dow, tz) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                           "?10, ?11)")
                          .use();
        insert.bind(1, key).bind(2, device).bind(3, batch.text(row.key));
        insert.bind(4, row.values.count);
        bindOptional(insert, 5, row.values.sum);
        bindOptional(insert, 6, row.values.dur);
        if (row.segmentation)
            insert.bind(7, batch.text(*row.segmentation));
        else
            insert.bindOrNull(7, std::optional<int64_t>());
        insert.bind(8, row.at);
        insert.bindOrNull(9, row.local.hour).bindOrNull(10, row.local.dow).bindOrNull(11, row.local.tz);
        insert.step();
    }
    if (e.userDetails.is_object()) {
        json merged = storedDetails(c, std::string(key), std::string(device));
        for (auto it = e.userDetails.begin(); it != e.userDetails.end(); ++it) {
            if (it.key() == "custom" && it->is_object()) {
                if (!merged["custom"].is_object()) merged["custom"] = json::object();
                applyCustom(merged["custom"], *it);
            } else {
                merged[it.key()] = *it;
            }
        }
        // Each request's details are bounded by its body, but $push and new keys would grow the stored
        // text without end: past the bound, the update is not applied.
        if (std::string text = dumped(merged); text.size() <= kMaxUserDetailsBytes)
            writeDetails(c, std::string(key), std::string(device), text, at);
    }
    if (e.crash) {
        c.prepare(
             "INSERT INTO analytics_crashes (app_key, device_id, name, error, os, app_version, crash, at) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .use()
            .bind(1, key)
            .bind(2, device)
            .bind(3, batch.text(e.crash->name))
            .bind(4, batch.text(e.crash->error))
            .bind(5, batch.text(e.crash->os))
            .bind(6, batch.text(e.crash->appVersion))
            .bind(7, batch.text(e.crash->text))
            .bind(8, at)
            .step();
    }
    if (e.end) {
        if (auto open = openSession(false))
            c.prepare("UPDATE analytics_sessions SET ended_at = ?2 WHERE id = ?1")
                .use()
                .bind(1, open->id)
                .bind(2, at)
                .step();
    }
}

}  // namespace

AnalyticsReply AnalyticsCollector::single(const Params& params, int64_t now, const RawRequest& raw) {
    json request = json::object();
    for (const auto& [k, v] : params) request[k] = v;
    if (!idText(request, "app_key") || !idText(request, "device_id"))
        return result(400, "Missing parameter \"app_key\" or \"device_id\"");
    if (!knownKey(request["app_key"].get<std::string>())) return result(400, "App does not exist");
    if (auto refused = checksumRefusal(params, raw)) return *refused;
    Batch batch;
    if (!prepareEntry(batch, request, {}, now, [&](std::string_view k) { return knownKey(std::string(k)); }))
        return result(200, "Success");
    db_.write([&](Connection& c) { storeEntry(c, batch, batch.entries.front()); });
    return result(200, "Success");
}

AnalyticsReply AnalyticsCollector::bulk(const Params& params, int64_t now, const RawRequest& raw) {
    auto it = params.find("requests");
    if (it == params.end()) return result(400, "Missing parameter \"requests\"");
    // One checksum covers the whole batch.
    if (auto refused = checksumRefusal(params, raw)) return *refused;
    const auto parsed = boundedJson(it->second, kMaxAnalyticsBodyBytes);
    if (!parsed || !parsed->is_array()) return result(400, "Parameter \"requests\" must be a JSON array");
    const json& requests = *parsed;
    if (requests.size() > kMaxBulkRequests) return result(400, "Too many requests in one bulk");
    std::string_view fallbackKey;
    if (auto k = params.find("app_key"); k != params.end()) fallbackKey = k->second;
    Batch batch;
    batch.entries.reserve(requests.size());
    batch.texts.reserve(it->second.size());
    auto known = [&](std::string_view k) { return appKeys_.empty() || knownKey(std::string(k)); };
    for (const json& r : requests)
        if (r.is_object()) prepareEntry(batch, r, fallbackKey, now, known);
    if (batch.entries.empty()) return result(200, "Success");
    // All of a bulk in one write: its requests are stored together or, on a failure, not at all.
    db_.write([&](Connection& c) {
        for (const Entry& e : batch.entries) storeEntry(c, batch, e);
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
        auto hours = c.prepare(
                          "SELECT slot, total(s), total(e) FROM (SELECT hour AS slot, 1 AS s, 0 AS e FROM "
                          "analytics_sessions WHERE hour IS NOT NULL UNION ALL SELECT hour, 0, 1 FROM "
                          "analytics_events WHERE hour IS NOT NULL) GROUP BY slot ORDER BY slot")
                         .use();
        while (hours.step())
            s.hours.push_back({static_cast<int>(hours.integer(0)), static_cast<int64_t>(hours.real(1)),
                               static_cast<int64_t>(hours.real(2))});
        auto weekdays = c.prepare(
                             "SELECT slot, total(s), total(e) FROM (SELECT dow AS slot, 1 AS s, 0 AS e FROM "
                             "analytics_sessions WHERE dow IS NOT NULL UNION ALL SELECT dow, 0, 1 FROM "
                             "analytics_events WHERE dow IS NOT NULL) GROUP BY slot ORDER BY slot")
                            .use();
        while (weekdays.step())
            s.weekdays.push_back({static_cast<int>(weekdays.integer(0)),
                                  static_cast<int64_t>(weekdays.real(1)),
                                  static_cast<int64_t>(weekdays.real(2))});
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
    h += "</table>\n<h2>By hour of the device's day</h2>\n<table id=\"hours\"><tr><th>hour</th>"
         "<th>sessions</th><th>events</th></tr>\n";
    for (const auto& t : s.hours) {
        char hour[16];
        std::snprintf(hour, sizeof hour, "%02d:00", t.slot);
        h += "<tr>" + cell(hour) + cell(std::to_string(t.sessions)) + cell(std::to_string(t.events)) +
             "</tr>\n";
    }
    h += "</table>\n<h2>By the device's day of the week</h2>\n<table id=\"weekdays\"><tr><th>day</th>"
         "<th>sessions</th><th>events</th></tr>\n";
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    for (const auto& t : s.weekdays)
        h += "<tr>" + cell(kDays[t.slot % 7]) + cell(std::to_string(t.sessions)) +
             cell(std::to_string(t.events)) + "</tr>\n";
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
