// The game's HTTP paths (<app> is the app segment the client derives from its display name):
//   POST /post/<app>/score/                      form: deviceID, score, username, appName, userData, avatar[,
//   oldAcountID] GET  /get/<app>/restore/<deviceID>/          the record, or {} for a device we do not know
//   GET  /get/<app>/machineconfigs/<deviceID>/   the operator's configuration of the app
//   GET  /get/<app>/currentrank/<score>/         1 + the players with a higher all-time score
//   GET  /get/<app>/leaderboard/<board>/         {"leaderboardData": [...]}, best 100
//   GET  /get/<app>/webviewsupport/<deviceID>/   the support page
//   GET  /crons/create_json.php?updateTable=<app>  refreshes the app's boards
// and the analytics collector's (the Countly write API, parameters in the query or the body):
//   GET|POST /i, /i/bulk                         {"result":"Success"}, or a 400 with the reason
//   GET|POST /o/sdk, /o/ping                     {} (no remote configuration), {"result":"Success"}
//   GET  /admin/analytics                        sessions, events and crashes, to this machine only
//
// The client reads only the body of a reply (never the status), so every refusal has a body the
// client cannot mistake for data: plain text where it expects JSON or a number, and the support
// page's own error form, with its close link, in the web view.
#include "server/GameServer.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "server/Input.h"
#include "server/Multipart.h"
#include "server/SupportPage.h"
#include "utilities/Sha256.h"

namespace slots_server {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";

void logLine(const std::string& line) {
    static std::mutex m;
    std::lock_guard lock(m);
    std::cerr << line << '\n';
}

http::Settings httpSettings(const ServerOptions& o) {
    http::Settings s;
    s.threads = o.threads;
    s.headerSeconds = o.headerSeconds;
    s.bodySeconds = o.bodySeconds;
    s.idleSeconds = o.idleSeconds;
    s.maxConnections = o.maxConnections;
    s.maxConnectionsPerAddress = o.maxConnectionsPerAddress;
    s.defaultBodyBytes = kMaxBodyBytes;
    return s;
}

}  // namespace

WallClock systemWallClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

GameServer::GameServer(const std::string& dbPath, MachineConfigs configs, ServerOptions options,
                       WallClock clock)
    : configs_(std::move(configs)),
      options_(options),
      clock_(std::move(clock)),
      records_(dbPath),
      boards_(records_),
      analytics_(records_.database(), options.analyticsAppKeys, options.analyticsSalt),
      requestLimit_(options.requestsPerMinute),
      submissionLimit_(options.submissionsPerMinute),
      http_(httpSettings(options)) {
    if (!options_.webRoot.empty()) web_ = WebFiles::load(options_.webRoot);
    if (!options_.adminToken.empty()) adminDigest_ = slots::sha256(options_.adminToken);
    std::fill(options_.adminToken.begin(), options_.adminToken.end(), '\0');
    options_.adminToken.clear();
    if (options_.logRequests) {
        http_.setLogger([](const http::Request& req, int status) {
            logLine(req.remoteAddress + " " + req.method + " " + redactedPath(req.path) + " " +
                    std::to_string(status));
        });
    }
    routes();
}

GameServer::~GameServer() {
    stop();
}

int GameServer::bind(const std::string& host, int port) {
    return http_.bind(host, port);
}

bool GameServer::run() {
    return http_.run();
}

void GameServer::stop() {
    http_.stop();
}

GameServer::Handler GameServer::guarded(Handler handler, Reply errorForm) {
    return [this, handler = std::move(handler), errorForm](const http::Request& req, http::Response& res) {
        auto refuse = [&](int status, const std::string& reason) {
            res.status = status;
            if (errorForm == Reply::json)
                res.setContent(nlohmann::json{{"result", reason}}.dump(), kJson);
            else if (errorForm == Reply::html)
                res.setContent(
                    slots_server::supportErrorPage("Sorry, this page cannot be shown (" + reason + ")."),
                    "text/html; charset=utf-8");
            else
                res.setContent(reason, kText);
        };
        if (!requestLimit_.allow(req.remoteAddress)) {
            res.setHeader("Retry-After", "60");
            refuse(429, "too many requests");
            return;
        }
        if (errorForm != Reply::json && req.body.size() > kMaxBodyBytes) {
            refuse(413, "body too large");
            return;
        }
        try {
            handler(req, res);
        } catch (const Rejected& r) {
            refuse(r.status, r.what());
        } catch (const std::exception& e) {
            logLine(std::string("error on ") + req.method + " " + redactedPath(req.path) + ": " + e.what());
            refuse(500, "server error");
        }
    };
}

void GameServer::routes() {
    auto bound = [this](void (GameServer::*m)(const http::Request&, http::Response&)) {
        return [this, m](const http::Request& req, http::Response& res) { (this->*m)(req, res); };
    };
    // The game's own paths take the game's small bodies; the analytics paths take a bulk batch.
    auto get = [this](const char* pattern, Handler h) {
        http_.route("GET", pattern, kMaxBodyBytes, std::move(h));
    };
    auto both = [this](const char* path, Handler h, http::Work work = http::Work::quick) {
        http_.route("GET", path, kMaxAnalyticsBodyBytes, h, work);
        http_.route("POST", path, kMaxAnalyticsBodyBytes, std::move(h), work);
    };
    // The paths that write wait for their group's commit, off the connections' threads.
    http_.route("POST", R"(/post/([^/]+)/score/?)", kMaxBodyBytes,
                guarded(bound(&GameServer::submitScore), Reply::text), http::Work::blocking);
    get(R"(/get/([^/]+)/restore/([^/]+)/?)", guarded(bound(&GameServer::restore), Reply::text));
    get(R"(/get/([^/]+)/machineconfigs/([^/]+)/?)", guarded(bound(&GameServer::machineConfig), Reply::text));
    get(R"(/get/([^/]+)/currentrank/([^/]+)/?)", guarded(bound(&GameServer::currentRank), Reply::text));
    get(R"(/get/([^/]+)/leaderboard/([^/]+)/?)", guarded(bound(&GameServer::leaderboard), Reply::text));
    get(R"(/get/([^/]+)/webviewsupport/([^/]+)/?)", guarded(bound(&GameServer::supportPage), Reply::html));
    get(R"(/crons/create_json\.php)", guarded(bound(&GameServer::rebuild), Reply::text));
    both("/i", guarded(bound(&GameServer::analyticsRequest), Reply::json), http::Work::blocking);
    both("/i/bulk", guarded(bound(&GameServer::analyticsBulk), Reply::json), http::Work::blocking);
    get("/admin/analytics", guarded(bound(&GameServer::analyticsAdmin), Reply::text));
    // The rest of Countly's read API that SDKs call: no remote configuration, and a live server.
    for (const char* path : {"/o/sdk", "/o/ping"}) {
        both(path, guarded([body = std::string_view(path) == "/o/sdk" ? "{}" : R"({"result":"Success"})"](
                               const http::Request&,
                               http::Response& res) { res.setContent(std::string(body), kJson); },
                           Reply::json));
    }
    // The web game answers every other GET, last, so no path of the game's is ever taken for a file.
    if (web_)
        get(".*", guarded(
                      [this](const http::Request& req, http::Response& res) {
                          WebReply w =
                              web_->get(req.path, req.header("Accept-Encoding"), req.header("If-None-Match"));
                          res.status = w.status;
                          for (auto& [name, value] : w.headers)
                              if (name == "Content-Type")
                                  res.contentType = value;
                              else
                                  res.setHeader(name, value);
                          // The bytes stay where they are, shared by every reply that sends them.
                          res.sharedBody = w.body;
                      },
                      Reply::text));
}

std::string GameServer::knownApp(const std::string& segment) const {
    std::string app = checkApp(segment);
    if (!configs_.knowsApp(app)) throw Rejected(404, "unknown app");
    return app;
}

void GameServer::submitScore(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    if (!submissionLimit_.allow(req.remoteAddress)) {
        res.setHeader("Retry-After", "60");
        throw Rejected(429, "too many submissions");
    }
    if (!req.header("Content-Type").starts_with("application/x-www-form-urlencoded"))
        throw Rejected(415, "the body must be application/x-www-form-urlencoded");
    const auto form = parseForm(req.body);
    auto field = [&](const char* name) -> const std::string* {
        auto it = form.find(name);
        return it == form.end() ? nullptr : &it->second;
    };

    Submission s;
    s.app = app;
    const std::string* deviceId = field("deviceID");
    const std::string* score = field("score");
    if (!deviceId || !score) throw Rejected(400, "deviceID and score are needed");
    s.deviceId = checkDeviceId(*deviceId);
    s.score = checkWholeNumber(*score, kMaxScore, "score");
    if (auto* v = field("appName"); v && *v != app) throw Rejected(400, "appName does not match the path");
    if (auto* v = field("username")) s.username = checkUsername(*v);
    if (auto* v = field("avatar"); v && !v->empty()) s.avatar = checkAvatar(*v);
    if (auto* v = field("userData"); v && !v->empty()) s.level = levelFromUserData(*v);
    if (auto* v = field("oldAcountID"); v && !v->empty()) s.oldDeviceId = checkDeviceId(*v);

    const bool moved = records_.submit(s, clock_());
    boards_.noteSubmission(app, s.deviceId, s.score, moved ? s.oldDeviceId : std::nullopt);
    res.setContent(R"({"result":"ok"})", kJson);
}

void GameServer::restore(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    const std::string deviceId = checkDeviceId(req.matches[2]);
    nlohmann::json reply = nlohmann::json::object();
    if (auto r = records_.find(app, deviceId)) {
        // Only what the record holds: the client stores every member it is sent into its player
        // store, so the server never passes on anything a submission did not give in a checked field.
        reply["score"] = r->score;
        reply["username"] = r->username;
        reply["avatar"] = r->avatar;
        if (r->level) reply["userData"] = {{"level", *r->level}};
    }
    res.setContent(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

void GameServer::machineConfig(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    checkDeviceId(req.matches[2]);
    const std::string* reply = configs_.replyFor(app);
    if (!reply) throw Rejected(404, "no machine configuration for this app");
    res.setContent(*reply, kJson);
}

void GameServer::currentRank(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    const int64_t score = checkWholeNumber(req.matches[2], kMaxScore, "score");
    res.setContent(std::to_string(1 + records_.playersAbove(app, score)), kText);
}

void GameServer::leaderboard(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    const auto board = boardNamed(req.matches[2]);
    if (!board) throw Rejected(400, "unknown board");
    const auto reply = boards_.reply(app, *board, clock_());
    res.setContent(*reply, kJson);
}

void GameServer::rebuild(const http::Request& req, http::Response& res) {
    if (!req.hasParam("updateTable")) throw Rejected(400, "updateTable is needed");
    const std::string app = knownApp(req.param("updateTable"));
    boards_.invalidate(app);
    res.setContent("OK", kText);
}

void GameServer::supportPage(const http::Request& req, http::Response& res) {
    const std::string app = knownApp(req.matches[1]);
    const std::string deviceId = checkDeviceId(req.matches[2]);
    std::string email;
    if (const auto* config = configs_.configFor(app)) {
        if (auto it = config->find("supportEmail"); it != config->end() && it->is_string())
            email = it->get<std::string>();
    }
    res.setHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setContent(slots_server::supportPage(records_.find(app, deviceId), deviceId, email),
                   "text/html; charset=utf-8");
}

}  // namespace slots_server

namespace slots_server {

namespace {

// The write API's parameters wherever the client put them: the query, a form body or a JSON body.
// A key given twice keeps its first value.
AnalyticsCollector::Params analyticsParams(const http::Request& req) {
    AnalyticsCollector::Params p;
    for (const auto& [k, v] : req.params) p.emplace(k, v);
    if (req.method != "POST" || req.body.empty()) return p;
    if (req.header("Content-Type").starts_with("application/json")) {
        const auto body = boundedJson(req.body, kMaxAnalyticsBodyBytes);
        if (!body || !body->is_object()) throw Rejected(400, "the body is not a JSON object");
        for (auto it = body->begin(); it != body->end(); ++it)
            p.emplace(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    } else if (req.header("Content-Type").starts_with("multipart/")) {
        // The SDKs' picture upload. A body that does not parse gives no fields, so the collector
        // answers its own "missing parameter" refusal.
        if (auto fields = multipartFields(req.header("Content-Type"), req.body))
            for (auto& f : *fields) p.emplace(std::move(f.name), std::move(f.value));
    } else {
        for (auto& [k, v] : http::parseQuery(req.body)) p.emplace(std::move(k), std::move(v));
    }
    return p;
}

// What checksum256 covers: the query as sent (without its '?') and the body.
RawRequest rawOf(const http::Request& req) {
    const auto mark = req.target.find('?');
    const std::string_view query =
        mark == std::string::npos ? std::string_view() : std::string_view(req.target).substr(mark + 1);
    return {query, req.body};
}

void reply(http::Response& res, const AnalyticsReply& r) {
    res.status = r.status;
    res.setContent(r.body, kJson);
}

}  // namespace

void GameServer::analyticsRequest(const http::Request& req, http::Response& res) {
    reply(res, analytics_.single(analyticsParams(req), clock_(), rawOf(req)));
}

void GameServer::analyticsBulk(const http::Request& req, http::Response& res) {
    reply(res, analytics_.bulk(analyticsParams(req), clock_(), rawOf(req)));
}

namespace {

std::optional<std::string> base64Decoded(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    size_t padding = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=' && ++padding <= 2)
            continue;
        else
            return std::nullopt;
        if (padding > 0) return std::nullopt;  // nothing after the padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return out;
}

// The token a request offers: "Authorization: Bearer TOKEN", or Basic with the token as the password
// (what a browser's own prompt sends; the user name is not looked at).
std::optional<std::string> offeredToken(const http::Request& req) {
    const std::string header = req.header("Authorization");
    if (header.starts_with("Bearer ")) return header.substr(7);
    if (header.starts_with("Basic ")) {
        auto pair = base64Decoded(std::string_view(header).substr(6));
        if (!pair) return std::nullopt;
        const size_t colon = pair->find(':');
        if (colon == std::string::npos) return std::nullopt;
        return pair->substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

bool GameServer::holdsOperatorToken(const http::Request& req) const {
    const auto offered = offeredToken(req);
    if (!adminDigest_ || !offered) return false;
    // Digests of equal length compared in full: the time taken says nothing about the token.
    const auto digest = slots::sha256(*offered);
    uint8_t difference = 0;
    for (size_t i = 0; i < digest.size(); ++i) difference |= digest[i] ^ (*adminDigest_)[i];
    return difference == 0;
}

void GameServer::analyticsAdmin(const http::Request& req, http::Response& res) {
    // Device ids and crash texts are for the operator: the page is served to this machine only (an
    // SSH tunnel reaches it from elsewhere), and, since a proxy on this machine makes every client
    // look local, to the holder of the operator's token.
    if (!isLoopbackAddress(req.remoteAddress))
        throw Rejected(403, "the analytics page is served to this machine only");
    if (!adminDigest_)
        throw Rejected(403,
                       "the analytics page is closed: start slots-server with SLOTS_ADMIN_TOKEN (or "
                       "--admin-token-file FILE) set to a token of 16 characters or more");
    if (!holdsOperatorToken(req)) {
        res.setHeader("WWW-Authenticate", R"(Basic realm="slots-server analytics", charset="UTF-8")");
        throw Rejected(
            401, "the analytics page needs the operator's token (any user name, the token as password)");
    }
    res.setHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setContent(analyticsPage(analytics_.summary()), "text/html; charset=utf-8");
}

}  // namespace slots_server
