#pragma once
// The analytics client on the virtual clock, talking real HTTP (curl) on loopback: to the collector
// of slots-server in this process, to a recording server whose answers a test chooses, or to one that
// misbehaves. Replies come in real time; settle() waits for them and lets the client handle them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/CurlHttpClient.h"
#include "engine/runtime/Runtime.h"
#include "server/GameServer.h"
#include "services/analytics/CountlyClient.h"
#include "utilities/JsonFiles.h"

namespace analyticstest {

namespace fs = std::filesystem;
using slots::Json;

inline constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef01234567";

// A folder of the test's own, removed with it.
struct TempDir {
    static inline std::atomic<int> made{0};
    fs::path dir = fs::temp_directory_path() /
                   ("slots-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    TempDir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempDir() { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
};

// A port nobody listens on: bound a moment ago and let go.
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline std::string loopback(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// slots-server's collector in this process, on a port of the test's choosing (0: any).
class Collector {
  public:
    explicit Collector(std::string db, int port = 0) : db_(std::move(db)), server_(db_, {}, options()) {
        port_ = server_.bind("127.0.0.1", port);
        EXPECT_GT(port_, 0);
        thread_ = std::thread([this] { server_.run(); });
        while (!server_.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Collector() {
        server_.stop();
        thread_.join();
    }
    static slots_server::ServerOptions options() {
        slots_server::ServerOptions o;
        o.requestsPerMinute = 0;
        o.submissionsPerMinute = 0;
        o.threads = 4;
        return o;
    }
    std::string url() const { return loopback(port_); }
    // The first column of every row of a query on the collector's database, as texts.
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << db_;
            return out;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    size_t count(const std::string& table) const {
        auto c = column("SELECT count(*) FROM " + table);
        return c.empty() ? 0 : std::stoul(c[0]);
    }

  private:
    std::string db_;
    slots_server::GameServer server_;
    int port_ = 0;
    std::thread thread_;
};

// A server that notes every request and answers as the test says; it also notes how many bulk
// requests were ever out at once.
class Recorder {
  public:
    struct Seen {
        std::string method, path, query, body, contentType;
        size_t batch = 0;  // records in a bulk request
    };
    Recorder() {
        auto note = [this](const httplib::Request& req, httplib::Response& res) {
            Seen s{req.method, req.path, queryOf(req.target), req.body, req.get_header_value("Content-Type")};
            const bool bulk = req.path == "/i/bulk";
            if (bulk) {
                const int now = ++bulksOut_;
                maxBulksOut_ = std::max(maxBulksOut_.load(), now);
                httplib::Params form;
                httplib::detail::parse_query_text(req.body, form);
                auto it = form.find("requests");
                if (it != form.end()) s.batch = Json::parse(it->second, nullptr, false).size();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // overlaps would show
            }
            {
                std::lock_guard lock(m_);
                seen_.push_back(s);
                res.status = bulk ? bulkStatus : status;
                res.set_content(bulk ? bulkBody : body, "application/json");
            }
            if (bulk) --bulksOut_;
        };
        for (const char* path : {"/i", "/i/bulk"}) {
            server_.Get(path, note);
            // Read by hand: httplib turns away form bodies over 8 KiB, and a batch of 100 is larger.
            server_.Post(path, [note](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& read) {
                httplib::Request whole = req;
                read([&whole](const char* data, size_t length) {
                    whole.body.append(data, length);
                    return true;
                });
                note(whole, res);
            });
        }
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Recorder() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return loopback(port_); }
    std::vector<Seen> seen() {
        std::lock_guard lock(m_);
        return seen_;
    }
    std::vector<Seen> seen(const std::string& path, const std::string& queryPart = "") {
        std::vector<Seen> out;
        for (auto& s : seen())
            if (s.path == path && s.query.find(queryPart) != std::string::npos) out.push_back(s);
        return out;
    }
    std::vector<size_t> batches() {
        std::vector<size_t> out;
        for (auto& s : seen("/i/bulk")) out.push_back(s.batch);
        return out;
    }
    int maxBulksOut() const { return maxBulksOut_; }
    void answer(int st, std::string b) {
        std::lock_guard lock(m_);
        status = st;
        body = std::move(b);
    }
    void answerBulk(int st, std::string b) {
        std::lock_guard lock(m_);
        bulkStatus = st;
        bulkBody = std::move(b);
    }

  private:
    static std::string queryOf(const std::string& target) {
        auto q = target.find('?');
        return q == std::string::npos ? "" : target.substr(q + 1);
    }
    int status = 200, bulkStatus = 200;
    std::string body = R"({"result":"Success"})", bulkBody = R"({"result":"Success"})";
    std::mutex m_;
    std::vector<Seen> seen_;
    std::atomic<int> bulksOut_{0}, maxBulksOut_{0};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The client alone over a documents folder that lasts across runs (a "run" is one Client).
struct Client {
    engine::Runtime rt;
    std::unique_ptr<slots::CountlyClient> countly;
    slots::PlayerView player{"Player123456", "7", std::nullopt};
    std::vector<std::string> trace;

    Client(const fs::path& documents, const std::string& url, const std::string& deviceId = "dev-4711",
           engine::DeviceValues device = {})
        : rt(engine::Runtime::Mode::Virtual, 1, backends(documents, deviceId, std::move(device))) {
        rt.wallClock().set(1767225600);
        countly = std::make_unique<slots::CountlyClient>(
            rt, slots::CountlySettings{url, kAppKey, "https://avatars.example/a"}, [this] { return player; },
            [this](const std::string& l) { trace.push_back(l); });
    }
    static engine::Backends backends(const fs::path& documents, const std::string& deviceId,
                                     engine::DeviceValues device) {
        engine::Backends b;
        b.files = std::make_unique<engine::Files>(SLOTS_RESOURCES_DIR, documents);
        device.identifier = deviceId;
        // Fixed meters, so a crash report's numbers are known: 65.4 s since start, 2500 KB of script memory.
        b.device = std::make_unique<engine::DeviceInfo>(
            device, [] { return 65432.0; }, [] { return uint64_t{2500}; });
        b.http = std::make_unique<engine::CurlHttpClient>();
        return b;
    }
    void emit(const std::string& intent, Json params = Json::object(), bool forceSend = false) {
        slots::CountlyListenerEvent e{intent, std::move(params)};
        e.forceSend = forceSend;
        rt.events().emit(slots::kCountlyListener, e);
    }
    void event(const std::string& key, int n) {
        emit("recordEvent", Json{{"key", key}, {"count", 1}, {"segmentation", {{"n", n}}}});
    }
    // Every request out answered (or timed out) and handled, chained ones too (a bulk send waits a
    // frame or so for the queue file to be on disk).
    void settle() {
        for (int round = 0; round < 50 && (rt.http().inFlight() > 0 || countly->bulkWaitingForDisk()); ++round) {
            rt.http().waitForReplies(12000);
            countly->flushQueue();
            rt.advance(engine::Runtime::kFrameMs);
        }
    }
    void wait(double ms) {  // virtual time, with every reply of it handled
        rt.advance(ms);
        settle();
    }
    // The queue file as it is on disk now; queueFile() first lets the writer thread catch up.
    std::string fileText() const {
        std::ifstream in(const_cast<engine::Runtime&>(rt).files().documentsDir() / "cacheTable.json");
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Json queueFile() const {
        if (countly) countly->flushQueue();
        return slots::parseJson(fileText()).value_or(Json());
    }
    // The "n" of each event queued on disk for this device, in order.
    std::vector<int> queuedNumbers() const {
        std::vector<int> out;
        const Json q = queueFile();
        if (!q.is_object() || !q["requests"].is_object()) return out;
        for (const auto& list : q["requests"])
            for (const auto& r : list)
                if (r.contains("events")) out.push_back(r["events"][0]["segmentation"]["n"].get<int>());
        return out;
    }
};

}  // namespace analyticstest
