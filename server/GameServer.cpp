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

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "server/Input.h"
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
      analytics_(records_.database(), options.analyticsAppKeys),
      requestLimit_(options.requestsPerMinute),
      submissionLimit_(options.submissionsPerMinute) {
    if (!options_.webRoot.empty()) web_ = WebFiles::load(options_.webRoot);
    if (!options_.adminToken.empty()) adminDigest_ = slots::sha256(options_.adminToken);
    std::fill(options_.adminToken.begin(), options_.adminToken.end(), '\0');
    options_.adminToken.clear();
    const size_t threads = std::max<size_t>(options_.threads, 2);
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The analytics paths take larger bodies; the game's own paths keep theirs (guarded()).
    http_.set_payload_max_length(kMaxAnalyticsBodyBytes);
    http_.set_read_timeout(5, 0);
    http_.set_write_timeout(5, 0);
    http_.set_keep_alive_timeout(2);
    http_.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; with Nagle's algorithm the body would wait for
    // the client's delayed ACK, some 40 ms a reply.
    http_.set_tcp_nodelay(true);
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("server error", kText);
    });
    if (options_.logRequests) {
        http_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            logLine(req.remote_addr + " " + req.method + " " + redactedPath(req.path) + " " +
                    std::to_string(res.status));
        });
    }
    routes();
}

GameServer::~GameServer() {
    stop();
}

int GameServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? http_.bind_to_any_port(host) : (http_.bind_to_port(host, port) ? port : -1);
    if (bound > 0)
        ::listen(http_.listeningSocket(), SOMAXCONN);  // again on a listening socket: a new backlog
    return bound;
}

bool GameServer::run() {
    return http_.listen_after_bind();
}

void GameServer::stop() {
    if (http_.is_running()) http_.stop();
}

GameServer::Handler GameServer::guarded(Handler handler, Reply errorForm) {
    return [this, handler = std::move(handler), errorForm](const httplib::Request& req,
                                                           httplib::Response& res) {
        auto refuse = [&](int status, const std::string& reason) {
            res.status = status;
            if (errorForm == Reply::json)
                res.set_content(nlohmann::json{{"result", reason}}.dump(), kJson);
            else if (errorForm == Reply::html)
                res.set_content(
                    slots_server::supportErrorPage("Sorry, this page cannot be shown (" + reason + ")."),
                    "text/html; charset=utf-8");
            else
                res.set_content(reason, kText);
        };
        if (!requestLimit_.allow(req.remote_addr)) {
            res.set_header("Retry-After", "60");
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
    auto bound = [this](void (GameServer::*m)(const httplib::Request&, httplib::Response&)) {
        return [this, m](const httplib::Request& req, httplib::Response& res) { (this->*m)(req, res); };
    };
    http_.Post(R"(/post/([^/]+)/score/?)", guarded(bound(&GameServer::submitScore), Reply::text));
    http_.Get(R"(/get/([^/]+)/restore/([^/]+)/?)", guarded(bound(&GameServer::restore), Reply::text));
    http_.Get(R"(/get/([^/]+)/machineconfigs/([^/]+)/?)",
              guarded(bound(&GameServer::machineConfig), Reply::text));
    http_.Get(R"(/get/([^/]+)/currentrank/([^/]+)/?)", guarded(bound(&GameServer::currentRank), Reply::text));
    http_.Get(R"(/get/([^/]+)/leaderboard/([^/]+)/?)", guarded(bound(&GameServer::leaderboard), Reply::text));
    http_.Get(R"(/get/([^/]+)/webviewsupport/([^/]+)/?)",
              guarded(bound(&GameServer::supportPage), Reply::html));
    http_.Get(R"(/crons/create_json\.php)", guarded(bound(&GameServer::rebuild), Reply::text));
    // httplib refuses form bodies over 8 KiB before any handler sees them, and a bulk batch is larger:
    // the analytics paths read their bodies themselves (within the payload limit).
    auto withBody = [](Handler handler) {
        return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                              const httplib::ContentReader& read) {
            httplib::Request whole = req;
            read([&whole](const char* data, size_t length) {
                whole.body.append(data, length);
                return true;
            });
            handler(whole, res);
        };
    };
    for (const char* path : {"/i", "/i/bulk"}) {
        Handler h = guarded(bound(std::string_view(path) == "/i" ? &GameServer::analyticsRequest
                                                                 : &GameServer::analyticsBulk),
                            Reply::json);
        http_.Get(path, h);
        http_.Post(path, withBody(h));
    }
    http_.Get("/admin/analytics", guarded(bound(&GameServer::analyticsAdmin), Reply::text));
    // The rest of Countly's read API that SDKs call: no remote configuration, and a live server.
    for (const char* path : {"/o/sdk", "/o/ping"}) {
        Handler h = guarded([body = std::string_view(path) == "/o/sdk" ? "{}" : R"({"result":"Success"})"](
                                const httplib::Request&,
                                httplib::Response& res) { res.set_content(std::string(body), kJson); },
                            Reply::json);
        http_.Get(path, h);
        http_.Post(path, withBody(h));
    }
    // The web game answers every other GET, last, so no path of the game's is ever taken for a file.
    if (web_)
        http_.Get(".*", guarded(
                            [this](const httplib::Request& req, httplib::Response& res) {
                                WebReply w = web_->get(req.path, req.get_header_value("Accept-Encoding"),
                                                       req.get_header_value("If-None-Match"));
                                res.status = w.status;
                                std::string type;
                                for (auto& [name, value] : w.headers)
                                    if (name == "Content-Type")
                                        type = value;
                                    else
                                        res.set_header(name, value);
                                if (!w.body) return;
                                // The bytes stay where they are, shared by every reply that sends them.
                                auto body = w.body;
                                res.set_content_provider(
                                    body->size(), type,
                                    [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                        return sink.write(body->data() + offset,
                                                          std::min(length, body->size() - offset));
                                    });
                            },
                            Reply::text));
}

std::string GameServer::knownApp(const std::string& segment) const {
    std::string app = checkApp(segment);
    if (!configs_.knowsApp(app)) throw Rejected(404, "unknown app");
    return app;
}

void GameServer::submitScore(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    if (!submissionLimit_.allow(req.remote_addr)) {
        res.set_header("Retry-After", "60");
        throw Rejected(429, "too many submissions");
    }
    if (!req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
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
    res.set_content(R"({"result":"ok"})", kJson);
}

void GameServer::restore(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    const std::string deviceId = checkDeviceId(req.matches[2].str());
    nlohmann::json reply = nlohmann::json::object();
    if (auto r = records_.find(app, deviceId)) {
        // Only what the record holds: the client stores every member it is sent into its player
        // store, so the server never passes on anything a submission did not give in a checked field.
        reply["score"] = r->score;
        reply["username"] = r->username;
        reply["avatar"] = r->avatar;
        if (r->level) reply["userData"] = {{"level", *r->level}};
    }
    res.set_content(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

void GameServer::machineConfig(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    checkDeviceId(req.matches[2].str());
    const std::string* reply = configs_.replyFor(app);
    if (!reply) throw Rejected(404, "no machine configuration for this app");
    res.set_content(*reply, kJson);
}

void GameServer::currentRank(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    const int64_t score = checkWholeNumber(req.matches[2].str(), kMaxScore, "score");
    res.set_content(std::to_string(1 + records_.playersAbove(app, score)), kText);
}

void GameServer::leaderboard(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    const auto board = boardNamed(req.matches[2].str());
    if (!board) throw Rejected(400, "unknown board");
    const auto reply = boards_.reply(app, *board, clock_());
    res.set_content(*reply, kJson);
}

void GameServer::rebuild(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("updateTable")) throw Rejected(400, "updateTable is needed");
    const std::string app = knownApp(req.get_param_value("updateTable"));
    boards_.invalidate(app);
    res.set_content("OK", kText);
}

void GameServer::supportPage(const httplib::Request& req, httplib::Response& res) {
    const std::string app = knownApp(req.matches[1].str());
    const std::string deviceId = checkDeviceId(req.matches[2].str());
    std::string email;
    if (const auto* config = configs_.configFor(app)) {
        if (auto it = config->find("supportEmail"); it != config->end() && it->is_string())
            email = it->get<std::string>();
    }
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(slots_server::supportPage(records_.find(app, deviceId), deviceId, email),
                    "text/html; charset=utf-8");
}

}  // namespace slots_server

namespace slots_server {

namespace {

// The write API's parameters wherever the client put them: the query, a form body or a JSON body.
// A key given twice keeps its first value.
AnalyticsCollector::Params analyticsParams(const httplib::Request& req) {
    AnalyticsCollector::Params p;
    for (const auto& [k, v] : req.params) p.emplace(k, v);
    if (req.method != "POST" || req.body.empty()) return p;
    if (req.get_header_value("Content-Type").starts_with("application/json")) {
        const auto body = boundedJson(req.body, kMaxAnalyticsBodyBytes);
        if (!body || !body->is_object()) throw Rejected(400, "the body is not a JSON object");
        for (auto it = body->begin(); it != body->end(); ++it)
            p.emplace(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    } else {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        for (const auto& [k, v] : form) p.emplace(k, v);
    }
    return p;
}

void reply(httplib::Response& res, const AnalyticsReply& r) {
    res.status = r.status;
    res.set_content(r.body, kJson);
}

}  // namespace

void GameServer::analyticsRequest(const httplib::Request& req, httplib::Response& res) {
    reply(res, analytics_.single(analyticsParams(req), clock_()));
}

void GameServer::analyticsBulk(const httplib::Request& req, httplib::Response& res) {
    reply(res, analytics_.bulk(analyticsParams(req), clock_()));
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
std::optional<std::string> offeredToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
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

bool GameServer::holdsOperatorToken(const httplib::Request& req) const {
    const auto offered = offeredToken(req);
    if (!adminDigest_ || !offered) return false;
    // Digests of equal length compared in full: the time taken says nothing about the token.
    const auto digest = slots::sha256(*offered);
    uint8_t difference = 0;
    for (size_t i = 0; i < digest.size(); ++i) difference |= digest[i] ^ (*adminDigest_)[i];
    return difference == 0;
}

void GameServer::analyticsAdmin(const httplib::Request& req, httplib::Response& res) {
    // Device ids and crash texts are for the operator: the page is served to this machine only (an
    // SSH tunnel reaches it from elsewhere), and, since a proxy on this machine makes every client
    // look local, to the holder of the operator's token.
    if (!isLoopbackAddress(req.remote_addr))
        throw Rejected(403, "the analytics page is served to this machine only");
    if (!adminDigest_)
        throw Rejected(403,
                       "the analytics page is closed: start slots-server with SLOTS_ADMIN_TOKEN (or "
                       "--admin-token-file FILE) set to a token of 16 characters or more");
    if (!holdsOperatorToken(req)) {
        res.set_header("WWW-Authenticate", R"(Basic realm="slots-server analytics", charset="UTF-8")");
        throw Rejected(
            401, "the analytics page needs the operator's token (any user name, the token as password)");
    }
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(analyticsPage(analytics_.summary()), "text/html; charset=utf-8");
}

}  // namespace slots_server
