#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "server/Analytics.h"
#include "server/BoardCache.h"
#include "server/Http.h"
#include "server/MachineConfigs.h"
#include "server/RateLimiter.h"
#include "server/Records.h"
#include "server/WebFiles.h"

namespace slots_server {

struct ServerOptions {
    int64_t requestsPerMinute = 600;         // per client address, every path; 0: no limit
    int64_t submissionsPerMinute = 60;       // per client address, score submissions; 0: no limit
    size_t threads = 0;                      // the pool that serves every connection; 0: one per core
    // Deadlines (seconds): a request's headers, its body (plus its size at 64 KiB/s), and a keep-alive
    // connection between requests.
    double headerSeconds = 10;
    double bodySeconds = 10;
    double idleSeconds = 5;
    // Open connections in all and per client address; past either, idle keep-alive connections are
    // closed to make room, and when none is idle the newcomer is answered 503.
    size_t maxConnections = 4096;
    size_t maxConnectionsPerAddress = 256;
    bool logRequests = false;                // one line per request on stderr (device ids shortened)
    std::set<std::string> analyticsAppKeys;  // the app keys /i and /i/bulk take; empty: any
    std::string webRoot;                     // the built web game to serve beside the paths; empty: none
    // The operator's token for /admin/analytics (with a loopback client); empty: the page is closed.
    // The server keeps only its digest.
    std::string adminToken;
    std::string analyticsSalt;  // with it, /i and /i/bulk need Countly's checksum256
};
inline constexpr size_t kMinAdminTokenBytes = 16;

// Seconds since the epoch; tests set it to try the boards' UTC periods.
using WallClock = std::function<int64_t()>;
WallClock systemWallClock();

// The game server: the game's HTTP paths over the records in SQLite.
class GameServer {
  public:
    GameServer(const std::string& dbPath, MachineConfigs configs, ServerOptions options = {},
               WallClock clock = systemWallClock());
    ~GameServer();

    int bind(const std::string& host, int port);  // port 0: any free one; returns the port, or -1
    bool run();                                   // serves until stop(); false when it could not
    void stop();
    bool isRunning() const { return http_.isRunning(); }

  private:
    using Handler = http::Handler;
    enum class Reply { text, html, json };  // json: the analytics paths' {"result": ...}
    Handler guarded(Handler handler, Reply errorForm);
    void routes();

    void submitScore(const http::Request& req, http::Response& res);
    void restore(const http::Request& req, http::Response& res);
    void machineConfig(const http::Request& req, http::Response& res);
    void currentRank(const http::Request& req, http::Response& res);
    void leaderboard(const http::Request& req, http::Response& res);
    void rebuild(const http::Request& req, http::Response& res);
    void supportPage(const http::Request& req, http::Response& res);
    void analyticsRequest(const http::Request& req, http::Response& res);
    void analyticsBulk(const http::Request& req, http::Response& res);
    void analyticsAdmin(const http::Request& req, http::Response& res);
    std::string knownApp(const std::string& segment) const;
    bool holdsOperatorToken(const http::Request& req) const;

    MachineConfigs configs_;
    ServerOptions options_;  // its adminToken emptied: adminDigest_ stands for it
    std::optional<std::array<uint8_t, 32>> adminDigest_;
    WallClock clock_;
    Records records_;
    BoardCache boards_;
    AnalyticsCollector analytics_;
    RateLimiter requestLimit_;
    RateLimiter submissionLimit_;
    std::optional<WebFiles> web_;
    http::Server http_;
};

}  // namespace slots_server
