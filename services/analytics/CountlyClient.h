#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Events.h"
#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/runtime/Runtime.h"
#include "app/ports/Countly.h"
#include "services/analytics/CountlyQueue.h"
#include "services/analytics/CountlyRequests.h"

namespace slots {

struct CountlySettings {
    std::string baseUrl;    // the analytics server, without the paths
    std::string appKey;     // the server's key for this app; never logged
    std::string avatarUrl;  // the avatar pictures' base URL
};

// `countly`, the full form: one session per run against a server speaking the Countly write API.
// Events go to the queue file and leave in bulk; sessions, heartbeats, user details and crashes are
// single requests. Every request has a 10 s time-out; no failure reaches the player.
class CountlyClient final : public Countly {
  public:
    using Player = std::function<PlayerView()>;
    using Trace = std::function<void(const std::string&)>;
    static constexpr double kHeartbeatMs = 10000;
    static constexpr double kRetryMs = 5000;
    static constexpr int kTimeoutMs = 10000;

    // Loads: reads the device identifier and the queue file, and listens to "countlyListener" and the
    // life-cycle events. `player` reads the store when a request needs it; `trace` gets the debug
    // trace (off unless setDebugTrace) and the one line about a queue file that could not be used.
    CountlyClient(engine::Runtime& rt, CountlySettings settings, Player player, Trace trace = {});
    ~CountlyClient() override;

    void listener(const CountlyListenerEvent& e);  // `countlyListener`
    void init(std::function<void()> onComplete = {});
    void recordEvent(const Json& params);
    void setUserData(const Json& params);
    void updateUser();
    void recordCustomUserParam(const Json& params);
    void bulkSend();
    void systemEvent(engine::LifecycleEvent e);             // `countlySystemEvent`
    bool reportCrash(const engine::UnhandledError& error);  // `myUnhandledErrorListener`

    void setDebugTrace(bool on) { debugTrace_ = on; }
    bool sessionStarted() const { return sessionStarted_; }
    bool heartbeatRunning() const { return heartbeat_.isPending(); }
    const CountlyQueue& queue() const { return queue_; }
    void flushQueue() { queue_.flush(); }  // returns once the queue file on disk is the queue as it is
    bool bulkWaitingForDisk() const { return diskWait_.isPending(); }
    const std::string& deviceId() const { return requests_.deviceId(); }

  private:
    void monitorSession();
    void startHeartbeat();
    void sendUserDetails(const Json& details);
    void enqueue(const Json& record);
    // Until the session has started, a user-detail call comes back every 5 s with its arguments.
    bool deferUntilStarted(std::function<void()> call);
    void send(engine::HttpRequest request, std::function<void(const engine::HttpResponse&)> done);
    void trace(const std::string& line) const;

    engine::Runtime& rt_;
    CountlySettings settings_;
    Player player_;
    Trace trace_;
    CountlyRequests requests_;
    CountlyQueue queue_;
    engine::Scope scope_;                                         // timers and listeners end with the client
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // replies after the client is gone drop
    engine::Subscription crashListener_;

    bool sessionStarted_ = false;
    bool beginInFlight_ = false;
    engine::Timer beginRetry_;                            // a failed begin's retry, while it waits
    std::vector<std::function<void()>> beginCompletions_;  // for the chain's first success
    engine::Timer heartbeat_;
    int heartbeatSuccesses_ = 0;
    bool bulkInFlight_ = false;
    bool bulkAgain_ = false;  // a trigger came while a bulk send was out
    engine::Timer diskWait_;  // a bulk send waiting a frame for the queue file to catch up
    bool debugTrace_ = false;
};

}  // namespace slots
