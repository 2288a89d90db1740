// The game-server client. Every call checks isExiting first, sends one request with a 5 s time-out and
// handles its reply on the event thread whenever it comes; nothing is retried and nothing waits. Only
// the transport's failure flag and the body decide what a reply means (the server's status code is
// not read). Replies hold a watch on the client, so one that comes after the client is gone does
// nothing.
//
// A restore writes the server's record into the store one level flattened: plain members go to the
// top level ("score" as credits), an object member's plain members to the top level too, and its
// object members are merged into the store's sub-record of that name. A value never changes the kind
// of what the store holds (a number field takes a number or a decimal text, a text field a text or a
// number written as text, a record stays a record): the server's mistake must not leave the player
// with unreadable credits. Nor does it take a number the record could not hold (store::kRanges): a
// reply's credits of -5000 or 1e308, or a level of 0, leave the player's own. Names are taken whole,
// dots and all (package ids always have them).
#include "services/online/GameServerClient.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/Events.h"
#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "utilities/Format.h"
#include "utilities/JsonFiles.h"
#include "utilities/Log.h"

namespace slots {

namespace {

constexpr int kTimeoutMs = 5000;
constexpr const char* kCloseSignal = "velkin:close";

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The rank as the server writes it: a plain decimal number, white space around it allowed.
std::optional<double> decimalNumber(const std::string& body) {
    const std::string t = trim(body);
    if (t.empty() || t.size() > 64) return std::nullopt;
    size_t i = t[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == digits) return std::nullopt;
    if (i < t.size() && t[i] == '.') {
        const size_t frac = ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i == frac) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    const double v = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The value as the store may take it where it already holds `current`, or nothing when it cannot.
std::optional<Json> fitted(const Json* current, const Json& value) {
    if (!current || current->is_null() || value.is_null()) return value;
    if (current->is_number()) {
        if (value.is_number()) return value;
        if (value.is_string())
            if (auto n = decimalNumber(value.get<std::string>())) return Json(*n);
        return std::nullopt;
    }
    if (current->is_string()) {
        if (value.is_string()) return value;
        if (value.is_number()) return Json(numberText(value.get<double>()));
        return std::nullopt;
    }
    if (current->is_boolean()) return value.is_boolean() ? std::optional<Json>(value) : std::nullopt;
    if (current->is_object()) return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    return value;
}

}  // namespace

std::string appSegment(std::string_view displayName) {
    std::string out;
    for (char c : urlencode(displayName)) {
        const auto u = static_cast<unsigned char>(c);
        if (isAsciiAlnum(u) || c == '-' || c == '_') out += static_cast<char>(std::tolower(u));
    }
    return out;
}

std::string avatarId(std::string_view avatar) {
    return str_replace(".png", "", str_replace("images/myprofile/avatars/", "", avatar));
}

std::string pathSegment(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (isAsciiAlnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    // "." and ".." are segments a path resolver would fold away.
    if (out == "." || out == "..") out = out == "." ? "%2E" : "%2E%2E";
    return out;
}

std::string wholeNumberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e18) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value == 0 ? 0.0 : value);
        return buf;
    }
    return numberText(value);
}

void traceReply(App& app, const std::string& title, const std::string& body) {
    if (!app.isDebug || body.empty()) return;
    const std::string rule(50, '-');
    app.log.line(rule);
    app.log.line("-- " + title);
    app.log.line(rule);
    app.log.line("    " + body);
    app.log.line(rule);
    app.log.line("-- END " + title);
    app.log.line(rule);
}

engine::HttpRequest serverRequest(engine::HttpMethod method, std::string url) {
    engine::HttpRequest r;
    r.method = method;
    r.url = std::move(url);
    r.timeoutMs = kTimeoutMs;
    return r;
}

GameServerClient::GameServerClient(App& app, std::unique_ptr<LeaderboardView> leaderboards)
    : app_(app),
      base_(app.settings.gameServerUrl),
      segment_(appSegment(app.rt.device().appDisplayName())),
      leaderboards_(std::move(leaderboards)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

GameServerClient::~GameServerClient() {
    scope_.end();
    if (supportLayer_) {
        app_.rt.webView().setListener(nullptr);
        app_.rt.webView().close();
        supportLayer_->removeSelf();
    }
}

void GameServerClient::send(engine::HttpRequest request, Reply reply) {
    auto alive = life_.watch();
    app_.rt.http().send(std::move(request), [alive, reply = std::move(reply)](const engine::HttpResponse& r) {
        if (!alive.expired()) reply(r);
    });
}

std::string GameServerClient::scoreBody() const {
    const PlayerStore& s = app_.storeTable;
    auto field = [](const char* name, const std::string& value) {
        return std::string("&") + name + "=" + urlencode(value);
    };
    std::string body;
    body += field("deviceID", s.get(store::deviceID));
    body += field("score", wholeNumberText(s.credits()));
    body += field("username", s.username());
    body += field("appName", segment_);
    // A whole level goes as a whole number ({"level":7}, never 7.0).
    const double level = s.level();
    const Json levelValue = level == std::floor(level) && std::fabs(level) < 9.0e15
                                ? Json(static_cast<int64_t>(level))
                                : Json(level);
    body += field("userData", Json{{"level", levelValue}}.dump());
    body += field("avatar", avatarId(s.avatar()));
    auto& scenes = app_.rt.scenes();
    if (scenes.getVariable("swtichAccount") == true) {
        const Json old = scenes.getVariable("oldAcountID");
        body += field("oldAcountID", old.is_string() ? old.get<std::string>()
                                     : old.is_null() ? ""
                                                     : old.dump());
    }
    return body;
}

void GameServerClient::submitUsersData(bool showLeaderboard, bool verbose) {
    if (app_.isExiting) return;
    engine::Runtime& rt = app_.rt;
    if (verbose) rt.toasts().show("Submitting Score", 1000);
    engine::HttpRequest r = serverRequest(engine::HttpMethod::Post, base_ + "/post/" + segment_ + "/score/");
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    r.body = scoreBody();
    send(std::move(r), [this, showLeaderboard, verbose](const engine::HttpResponse& reply) {
        traceReply(app_, "SUBMIT USERS DATA RESPONSE", reply.body);
        if (reply.transportError && verbose) {
            app_.rt.toasts().show("Error, please try again later", 1500);
            return;
        }
        // A silent submission that failed counts as done: the record moves with the next one anyway.
        app_.rt.scenes().setVariable("swtichAccount", false);
        if (verbose) app_.rt.toasts().show("Score submitted successfully.", 1000);
        if (showLeaderboard) showLeaderboards("alltime", verbose);
    });
}

void GameServerClient::restoreUsersData() {
    if (app_.isExiting) return;
    const std::string url =
        base_ + "/get/" + segment_ + "/restore/" + pathSegment(app_.storeTable.get(store::deviceID)) + "/";
    send(serverRequest(engine::HttpMethod::Get, url), [this](const engine::HttpResponse& reply) {
        traceReply(app_, "RESTORE USERS DATA RESPONSE", reply.body);
        const std::optional<Json> decoded = parseJson(reply.body);
        if (decoded) app_.log.line(print_r(*decoded));
        if (reply.transportError || !decoded || !decoded->is_object()) return;
        mergeRestored(*decoded);
        app_.rt.events().emit(kStoreChanged, StoreChangedEvent{true});
        app_.saveStore();
    });
}

void GameServerClient::mergeRestored(const Json& record) {
    PlayerStore& s = app_.storeTable;
    // `sub` empty: a top-level field. Names are taken whole: a package id ("com.example.app") is one
    // name, never a step into a record.
    auto put = [&](const std::string& sub, const std::string& name, const Json& value) {
        if (name.empty()) return;
        const std::string key = sub.empty() ? name : sub + "." + name;
        std::optional<Json> v = fitted(s.findWhole(sub, name), value);
        if (!v) {
            app_.log.line("restore: " + key + " is not of the kind the player record holds; kept");
            return;
        }
        // Only what the record could hold: the server's nonsense (negative or endless credits, level
        // 0, a null) keeps what the player had. A name with a dot is none of the record's own fields.
        const bool own = sub.find('.') == std::string::npos && name.find('.') == std::string::npos;
        if (const NumberRange* range = own ? store::rangeOf(key) : nullptr;
            range && !(v->is_number() && range->holds(v->get<double>()))) {
            const Json* had = s.findWhole(sub, name);
            app_.log.line("restore: " + key + " " + v->dump() + " is out of range; kept " +
                          (had ? had->dump() : "nothing"));
            return;
        }
        if (!s.setWhole(sub, name, *v)) app_.log.line("restore: " + key + " could not be stored");
    };
    for (const auto& [name, value] : record.items()) {
        if (!value.is_object()) {
            put("", name == "score" ? "credits" : name, value);
            continue;
        }
        for (const auto& [inner, innerValue] : value.items()) {
            if (!innerValue.is_object()) {
                put("", inner, innerValue);
                continue;
            }
            if (inner.empty()) continue;
            // Merged member by member; a name the store holds as something other than a record is
            // left alone rather than replaced by one.
            if (const Json* sub = s.findWhole("", inner); sub && !sub->is_object()) {
                app_.log.line("restore: " + inner + " is not a record in the player record; kept");
                continue;
            }
            for (const auto& [member, memberValue] : innerValue.items()) put(inner, member, memberValue);
        }
    }
}

void GameServerClient::getMachineConfigs() {
    if (app_.isExiting) return;
    const std::string url = base_ + "/get/" + segment_ + "/machineconfigs/" +
                            pathSegment(app_.storeTable.get(store::deviceID)) + "/";
    send(serverRequest(engine::HttpMethod::Get, url), [this](const engine::HttpResponse& reply) {
        if (reply.body.empty()) {
            if (app_.isDebug) app_.log.line("No response from server. Check internet connection.");
            return;
        }
        traceReply(app_, "FETCH MACHINE CONFIGS", reply.body);
        std::optional<Json> config = parseJson(reply.body);
        if (reply.transportError || !config || !config->is_object()) return;
        PlayerStore& s = app_.storeTable;
        if (!s.set("machineConfig", *config)) return;  // the previous configuration stays
        const Json& promote = (*config)["promoteApps"];
        if (promote.is_object()) {
            const auto id = promote.find("packageID");
            if (id != promote.end() && id->is_string() && !id->get<std::string>().empty()) {
                const std::string key = "promotedApps." + id->get<std::string>();
                if (!s.has(key)) s.set(key, "notSeen");
            }
        }
        app_.saveStore();
        const auto force = config->find("forceUpdate");
        if (force != config->end() && !force->is_null() && *force != false) restoreUsersData();
    });
}

void GameServerClient::currentRank(double score) {
    if (app_.isExiting) return;
    const std::string url =
        base_ + "/get/" + segment_ + "/currentrank/" + pathSegment(wholeNumberText(score)) + "/";
    send(serverRequest(engine::HttpMethod::Get, url), [this](const engine::HttpResponse& reply) {
        traceReply(app_, "GET USERS RANK RESPONSE", reply.body);
        const std::optional<double> rank = decimalNumber(reply.body);
        if (reply.transportError || !rank) return;
        app_.storeTable.set(store::currentRank, *rank);
        app_.rt.toasts().show("NEW LEADERBOARD RANK: \n#" + number_format(*rank, 0), 2500,
                              engine::ToastAlign::Left);
        app_.saveStore();
    });
}

std::string GameServerClient::supportUrl() const {
    return base_ + "/get/" + segment_ + "/webviewsupport/" +
           pathSegment(app_.storeTable.get(store::deviceID)) + "/";
}

void GameServerClient::showSupportOverlay() {
    if (app_.isExiting || supportLayer_) return;
    engine::Runtime& rt = app_.rt;
    submitUsersData(false, false);  // the page shows what the server knows: let it know the latest
    scope_.renew();
    supportClosing_ = false;
    engine::Group& layer = engine::newGroup(rt.systemLayer());
    layer.id = "supportOverlay";
    layer.blocksTouchesBelow = true;
    engine::Rect& dim = engine::newRect(layer, engine::kCanvasWidth / 2.0, engine::kCanvasHeight / 2.0,
                                        engine::kCanvasWidth, engine::kCanvasHeight);
    dim.setFillColor(0, 0, 0, 0.7f);
    // The game has no native text field yet, so there is no keyboard focus to take away.
    engine::swallowTouches(dim);
    supportLayer_ = &layer;

    engine::WebView& web = rt.webView();
    web.setListener([this](const engine::WebViewEvent& e) {
        switch (e.type) {
            case engine::WebViewEvent::Type::Loading:
                if (e.url.find(kCloseSignal) == std::string::npos) return true;
                if (!supportClosing_) {
                    supportClosing_ = true;
                    app_.rt.after(scope_, 200, [this](const engine::TimerEvent&) { closeSupport(); });
                }
                return false;
            case engine::WebViewEvent::Type::Failed:
                app_.rt.toasts().show("Something went wrong! Check your connection.");
                closeSupport();
                return false;
            case engine::WebViewEvent::Type::Loaded:
                return true;
        }
        return true;
    });
    web.open(supportUrl(), {10, 25, engine::kCanvasWidth - 20.0, 700});
    // The web view may also be closed by its own means (the desktop's Close button): the dark layer
    // goes with it.
    rt.onFrame(scope_, [this](const engine::FrameEvent&) {
        if (supportLayer_ && !app_.rt.webView().isOpen()) closeSupport();
    });
}

void GameServerClient::closeSupport() {
    scope_.end();
    engine::WebView& web = app_.rt.webView();
    web.setListener(nullptr);
    web.close();
    if (supportLayer_) supportLayer_->removeSelf();
    supportLayer_.reset();
    supportClosing_ = false;
}

// One board on screen at a time: a request takes the panel on screen away at once, and the new one is
// drawn when the board's reply comes. Every request carries a number; replies to a request that a
// newer one replaced are dropped, so the newest request wins.
void GameServerClient::showLeaderboards(const std::string& board, bool verbose) {
    if (app_.isExiting) return;
    if (boardTitle(board).empty()) {
        app_.log.line("leaderboards: no board named " + board);
        return;
    }
    if (verbose) app_.rt.toasts().show("Loading highscores...", 2000);
    leaderboards_->clear();
    const uint64_t request = ++boardRequest_;
    const double rank = app_.storeTable.get(store::currentRank);
    if (rank <= kLeaderboardRankThreshold && rank != -1) {
        // Near the top the boards may lag behind the player: the server builds them afresh first.
        send(serverRequest(engine::HttpMethod::Get, base_ + "/crons/create_json.php?updateTable=" + segment_),
             [this, request, board](const engine::HttpResponse& reply) {
                 if (request != boardRequest_) return;
                 if (reply.transportError) {
                     app_.rt.toasts().show("Error - please try again later", 2500);
                     return;
                 }
                 fetchBoard(request, board);
             });
        return;
    }
    fetchBoard(request, board);
}

void GameServerClient::fetchBoard(uint64_t request, const std::string& board) {
    send(serverRequest(engine::HttpMethod::Get, base_ + "/get/" + segment_ + "/leaderboard/" + board + "/"),
         [this, request, board](const engine::HttpResponse& reply) {
             if (request != boardRequest_) return;
             if (reply.transportError) {
                 app_.rt.toasts().show("Error - please try again later", 2500);
                 return;
             }
             const std::optional<Json> data = parseJson(reply.body);
             if (data) traceReply(app_, "JSON LEADERBOARD DATA RESPONSE", reply.body);
             leaderboards_->show(board, data ? &*data : nullptr);
         });
}

}  // namespace slots
