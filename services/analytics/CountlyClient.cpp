// The analytics client. State: *session started* (true from the first begin-session answer that is
// not a network error, for the rest of the run), *begin in flight* (at most one begin outstanding),
// the heartbeat timer (from the first begin or an app start until suspend or exit) with its count of
// answers with status 200 (a bulk send on every second), one begin-session chain at most (a begin out
// or its retry waiting answers every other call of init), and one bulk send out at a time: a trigger
// that comes meanwhile runs another once it is answered, so no two requests ever carry the same
// records at once. A bulk send goes only once the queue file on disk is the queue in memory. Records
// leave the queue only on the exact success body.
#include "services/analytics/CountlyClient.h"

#include <cctype>

#include "engine/net/HttpLog.h"
#include "utilities/Format.h"

namespace slots {

namespace {

constexpr const char* kSuccessBody = R"({"result":"Success"})";

const Json& member(const Json& params, const char* key) {
    static const Json kNone;
    if (!params.is_object()) return kNone;
    auto it = params.find(key);
    return it == params.end() ? kNone : *it;
}

std::string asText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return numberText(v.get<double>());
    if (v.is_null()) return "";
    return jsonText(v);
}

}  // namespace

CountlyClient::CountlyClient(engine::Runtime& rt, CountlySettings settings, Player player, Trace trace)
    : rt_(rt),
      settings_(std::move(settings)),
      player_(std::move(player)),
      trace_(std::move(trace)),
      requests_(settings_.baseUrl, settings_.appKey, rt.device().identifier(), settings_.avatarUrl),
      queue_(rt.files()) {
    const CountlyQueue::LoadResult loaded = queue_.load();
    if (trace_ && loaded.kind == CountlyQueue::Loaded::KeptAside)
        trace_(std::string(CountlyQueue::kFile) + " could not be used: kept aside as " + loaded.keptAs);
    else if (trace_ && loaded.kind == CountlyQueue::Loaded::Held)
        trace_(std::string(CountlyQueue::kFile) +
               " could not be used nor kept aside: left as it is, this run queues in memory");
    if (trace_ && loaded.dropped > 0)
        trace_(std::string(CountlyQueue::kFile) + " held more than " + std::to_string(queue_.maxRecords()) +
               " records: the oldest " + std::to_string(loaded.dropped) + " dropped");
    rt_.on<CountlyListenerEvent>(scope_, kCountlyListener,
                                 [this](const CountlyListenerEvent& e) { listener(e); });
    rt_.onLifecycle(scope_, [this](engine::LifecycleEvent e) { systemEvent(e); });
}

CountlyClient::~CountlyClient() {
    *alive_ = false;
    heartbeat_.cancel();
    beginRetry_.cancel();
    diskWait_.cancel();
}

void CountlyClient::trace(const std::string& line) const {
    if (debugTrace_ && trace_) trace_("Countly: " + line);
}

void CountlyClient::send(engine::HttpRequest request, std::function<void(const engine::HttpResponse&)> done) {
    request.timeoutMs = kTimeoutMs;
    trace(std::string(engine::methodName(request.method)) + " " + engine::redactUrl(request.url));
    std::weak_ptr<bool> alive = alive_;
    rt_.http().send(std::move(request), [alive, done = std::move(done)](const engine::HttpResponse& r) {
        if (auto a = alive.lock(); a && *a) done(r);
    });
}

void CountlyClient::listener(const CountlyListenerEvent& e) {
    const std::string& intent = e.intent;
    if (intent == "init") {
        init(e.onComplete);
        if (!crashListener_.active())
            crashListener_ = rt_.errors().addListener(
                [this](const engine::UnhandledError& err) { return reportCrash(err); }, scope_.token());
    } else if (intent == "recordEvent") {
        recordEvent(e.params);
    } else if (intent == "setUserData") {
        setUserData(e.params);
    } else if (intent == "updateUser") {
        updateUser();
    } else if (intent == "recordCustomUserParam") {
        recordCustomUserParam(e.params);
    } else {
        // "systemEvent" and "switchUser" name operations the game never asks for; like any other
        // intent they do nothing.
        trace("intent " + intent + " ignored");
    }
    if (e.forceSend) bulkSend();
}

void CountlyClient::init(std::function<void()> onComplete) {
    if (onComplete) beginCompletions_.push_back(std::move(onComplete));
    // One begin-session chain at a time, whoever calls: while a begin is out or its retry waits, that
    // chain answers this call too (the heartbeat calls here every 10 s until the session starts, and a
    // second chain per call would multiply the requests of a device that stays offline).
    if (beginInFlight_ || beginRetry_.isPending()) return;
    const PlayerView player = player_ ? player_() : PlayerView{};
    engine::HttpRequest req;
    req.url =
        requests_.beginSession(CountlyRequests::metrics(rt_.device()), requests_.sessionUserDetails(player));
    beginInFlight_ = true;
    send(std::move(req), [this](const engine::HttpResponse& r) {
        beginInFlight_ = false;
        if (r.transportError) {
            trace("begin session failed (" + r.error + "), again in 5 s");
            beginRetry_ = rt_.after(scope_, kRetryMs, [this](const engine::TimerEvent&) {
                beginRetry_ = {};
                init();
            });
            return;
        }
        if (!heartbeat_.isPending()) startHeartbeat();
        sessionStarted_ = true;
        bulkSend();
        std::vector<std::function<void()>> done = std::move(beginCompletions_);
        beginCompletions_.clear();
        for (auto& f : done) f();
    });
}

void CountlyClient::startHeartbeat() {
    heartbeat_.cancel();
    heartbeatSuccesses_ = 0;
    heartbeat_ = rt_.every(scope_, kHeartbeatMs, 0, [this](const engine::TimerEvent&) { monitorSession(); });
}

void CountlyClient::monitorSession() {
    if (!sessionStarted_) {
        init();
        return;
    }
    engine::HttpRequest req;
    req.url = requests_.heartbeat();
    send(std::move(req), [this](const engine::HttpResponse& r) {
        if (r.transportError || r.status != 200) return;
        if (++heartbeatSuccesses_ >= 2) {
            heartbeatSuccesses_ = 0;
            bulkSend();
        }
    });
}

void CountlyClient::recordEvent(const Json& params) {
    enqueue(requests_.eventRecord(params));
}

void CountlyClient::enqueue(const Json& record) {
    if (const size_t dropped = queue_.append(requests_.deviceId(), record))
        trace("queue full: dropped the oldest " + std::to_string(dropped) + " record(s)");
}

bool CountlyClient::deferUntilStarted(std::function<void()> call) {
    if (sessionStarted_) return false;
    rt_.after(scope_, kRetryMs, [call = std::move(call)](const engine::TimerEvent&) { call(); });
    return true;
}

void CountlyClient::setUserData(const Json& params) {
    if (deferUntilStarted([this, params] { setUserData(params); })) return;
    Json details = Json::object();
    const Json& gender = member(params, "gender");
    if (gender.is_string() && !gender.get_ref<const std::string&>().empty())
        details["gender"] = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(
                                               gender.get_ref<const std::string&>()[0]))));
    if (const Json& byear = member(params, "byear"); !byear.is_null()) details["byear"] = byear;
    sendUserDetails(details);
}

void CountlyClient::updateUser() {
    if (deferUntilStarted([this] { updateUser(); })) return;
    sendUserDetails(requests_.updateUserDetails(player_ ? player_() : PlayerView{}));
}

void CountlyClient::recordCustomUserParam(const Json& params) {
    if (deferUntilStarted([this, params] { recordCustomUserParam(params); })) return;
    Json custom = Json::object();
    custom[asText(member(params, "key"))] = asText(member(params, "value"));
    sendUserDetails(Json{{"custom", std::move(custom)}});
}

void CountlyClient::sendUserDetails(const Json& details) {
    engine::HttpRequest req;
    req.url = requests_.userDetails(details);
    send(std::move(req), [](const engine::HttpResponse&) {});
}

void CountlyClient::bulkSend() {
    queue_.verify(requests_.deviceId());
    if (!sessionStarted_) return;
    if (bulkInFlight_) {
        bulkAgain_ = true;
        return;
    }
    // A bulk request must carry the head of the file as it is on disk: were the app killed with the
    // file behind (a record sent that it does not hold yet, or an acknowledged batch it still holds),
    // the next run would lose a record the collector never acknowledged, or send an acknowledged
    // batch again, which the collector stores a second time. So the send waits for the writer
    // thread, looking again each frame; the event thread never waits.
    if (!queue_.onDisk()) {
        if (!diskWait_.isPending())
            diskWait_ = rt_.after(scope_, 0, [this](const engine::TimerEvent&) {
                diskWait_ = {};
                bulkSend();
            });
        return;
    }
    std::optional<CountlyQueue::Batch> batch = queue_.takeBatch();
    if (!batch) return;
    if (batch->sent == 0) {
        // Records without a device id can never be sent; left in place they would hold back
        // everything queued behind them for ever.
        queue_.remove(*batch);
        trace("dropped " + std::to_string(batch->taken) + " queued records without a device id");
        if (batch->listBefore > batch->taken) bulkSend();
        return;
    }
    engine::HttpRequest req;
    req.method = engine::HttpMethod::Post;
    req.url = requests_.bulkUrl();
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = CountlyRequests::bulkBody(batch->records);
    batch->records.clear();  // the request has them now
    bulkInFlight_ = true;
    bulkAgain_ = false;
    send(std::move(req), [this, sent = std::move(*batch)](const engine::HttpResponse& r) {
        bulkInFlight_ = false;
        const bool acknowledged = !r.transportError && r.body == kSuccessBody;
        if (acknowledged) {
            queue_.remove(sent);
            trace("bulk of " + std::to_string(sent.taken) + " acknowledged");
        } else {
            trace(r.transportError ? "bulk failed (" + r.error + ")" : "bulk not acknowledged: " + r.body);
        }
        const bool again = (acknowledged && sent.listBefore > CountlyQueue::kBatchSize) || bulkAgain_;
        bulkAgain_ = false;
        if (again) bulkSend();
    });
}

void CountlyClient::systemEvent(engine::LifecycleEvent e) {
    switch (e) {
        case engine::LifecycleEvent::Exit:
            if (heartbeat_.valid()) {
                heartbeat_.cancel();
                heartbeat_ = {};
                enqueue(requests_.endSessionRecord(rt_.wallClock().now()));
            }
            queue_.flush();  // the process may end right after this: the file must be whole on disk
            break;
        case engine::LifecycleEvent::Start:
            startHeartbeat();
            break;
        case engine::LifecycleEvent::Resume:
            // Suspend forgets the timer, so a resume after it starts a new one; a resume that comes
            // with the timer still running (the phone may send one twice) leaves it as it is.
            if (!heartbeat_.isPending()) startHeartbeat();
            break;
        case engine::LifecycleEvent::Suspend:
            heartbeat_.cancel();
            heartbeat_ = {};
            queue_.flush();  // a phone may end a suspended app without another word
            break;
    }
}

bool CountlyClient::reportCrash(const engine::UnhandledError& error) {
    engine::HttpRequest req;
    req.url = requests_.crash(CountlyRequests::crashObject(rt_.device(), error));
    send(std::move(req), [](const engine::HttpResponse&) {});  // a report that cannot go is lost
    return true;
}

}  // namespace slots
