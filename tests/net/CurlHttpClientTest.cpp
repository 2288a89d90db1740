// Real HTTP on loopback: a cpp-httplib server in the test process, plus a raw socket for replies
// that are not HTTP at all.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/net/CurlHttpClient.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;

// The strings are copies of what /echo received, so a test can read them after the server has
// dropped the request.
struct Seen {
    std::string method, body, contentType, custom;
};

// Runs on a loopback port that the system picks. Handlers run on the server's own threads while
// the test runs on another, so release_ and seen_ are touched only under mutex_.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("{\"hi\":1}", "application/json");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Holds the reply until the destructor sets release_, or for 10 seconds at most. A client
        // with a 300 ms time-out gives up long before that.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wake-ups, and also a release that came before this
            // handler began to wait.
            released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_ = Seen{req.method, req.body, req.get_header_value("Content-Type"),
                         req.get_header_value("X-Custom")};
            res.status = 201;
            res.set_content("got " + req.body, "text/plain");
        });
        // One request per connection: idle keep-alive connections would hold the server's few threads.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so port_ is already set when the thread and
        // url() use it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), hence its own thread. The constructor then
        // waits for the server to run, so a test can send as soon as it has the object.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            // Changing release_ under the mutex means that a /stall handler caught between testing
            // the flag and going to sleep cannot miss the notification.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        // Stalled handlers are released first, or shutting down could wait out their 10 seconds.
        // stop() then makes listen_after_bind() return, which join() depends on.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    Seen seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    Seen seen_;
};

// A port with nothing listening on it: bound once to find it free, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname()
    // then tells which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Answers one connection with bytes that are not HTTP, then hangs up.
class GarbageServer {
  public:
    // The socket is listening before the thread starts, so a client that connects before accept()
    // is reached waits in the kernel's queue and is not refused.
    GarbageServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            // The destructor's shutdown() wakes a blocked accept() with an error, so the thread
            // also ends when no client ever came.
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[1024];
            // The request is read before replying because closing a socket with unread input can
            // reset the connection and lose the junk on its way to the client.
            [[maybe_unused]] auto n = ::recv(c, buf, sizeof buf, 0);
            const char junk[] = "\x01\x02garbage, not a status line\r\n\r\nmore junk";
            // The array's size counts the terminating zero byte, so one is taken off.
            [[maybe_unused]] auto m = ::send(c, junk, sizeof junk - 1, 0);
            ::close(c);
        });
    }
    ~GarbageServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

HttpRequest get(std::string url, int timeoutMs = 5000) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeoutMs = timeoutMs;
    return r;
}

// Sends one request and returns its reply as the event loop would see it.
HttpResponse roundTrip(CurlHttpClient& http, HttpRequest request) {
    HttpResponse got;
    int calls = 0;
    http.send(std::move(request), [&](const HttpResponse& r) {
        got = r;
        ++calls;
    });
    EXPECT_TRUE(http.waitForReplies(15000));
    EXPECT_EQ(calls, 0) << "a reply ran before poll()";
    http.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http.inFlight(), 0u);
    return got;
}

TEST(CurlHttpClient, SuccessCarriesStatusBodyAndHeaders) {
    LoopbackServer server;
    CurlHttpClient http;
    auto r = roundTrip(http, get(server.url("/hello")));
    EXPECT_FALSE(r.transportError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"hi\":1}");
    // The server sends X-Reply, and both other spellings must find it, as header names ignore
    // case. The ASSERT stops the test before a null pointer would be dereferenced.
    ASSERT_NE(r.header("x-reply"), nullptr);
    EXPECT_EQ(*r.header("X-REPLY"), "yes");
    EXPECT_EQ(r.header("X-Absent"), nullptr);
}

TEST(CurlHttpClient, ErrorStatusIsAReplyNotATransportError) {
    LoopbackServer server;
    CurlHttpClient http;
    auto r = roundTrip(http, get(server.url("/missing")));
    EXPECT_FALSE(r.transportError);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "not here");
}

TEST(CurlHttpClient, TransportFailuresReportNoStatusAndNoBody) {
    LoopbackServer server;
    GarbageServer garbage;
    struct Case {
        const char* what;
        HttpRequest request;
    };
    // Each case fails at a different stage: waiting, connecting, parsing the reply, checking the
    // scheme, checking the headers. The garbage server answers a single connection, so only one
    // case can use it.
    const Case cases[] = {
        {"stall past the time-out", get(server.url("/stall"), 300)},
        {"connection refused", get("http://127.0.0.1:" + std::to_string(closedPort()) + "/", 5000)},
        {"not HTTP", get(garbage.url(), 5000)},
        {"not http or https", get("file:///etc/passwd", 5000)},
        {"header injection",
         [&] {
             auto r = get(server.url("/hello"));
             // Sent as it stands, the line break would turn one header into two. /hello answers
             // 200 to a normal request, so the error must come from the header.
             r.headers = {{"X-Evil", "a\r\nHost: elsewhere"}};
             return r;
         }()},
    };
    // One client serves all the cases, so a failure must not spoil the request after it.
    CurlHttpClient http;
    for (const auto& c : cases) {
        auto r = roundTrip(http, c.request);
        EXPECT_TRUE(r.transportError) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_TRUE(r.body.empty()) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(CurlHttpClient, PostSendsBodyAndHeaders) {
    LoopbackServer server;
    CurlHttpClient http;
    HttpRequest post;
    post.method = HttpMethod::Post;
    post.url = server.url("/echo");
    // The escapes %26 and %3D must reach the server as they are; decoding or encoding them again
    // would change the body compared below.
    post.body = "&deviceID=abc&username=A%26B%3DC";
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Custom", "42"}};
    auto r = roundTrip(http, post);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "got " + post.body);
    auto seen = server.seen();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, post.body);
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.custom, "42");
}

TEST(CurlHttpClient, ManyRepliesAllArriveOnTheEventThread) {
    LoopbackServer server;
    CurlHttpClient http;
    const auto eventThread = std::this_thread::get_id();
    // Plain ints are enough because the callbacks are expected on this thread, inside poll().
    int answered = 0, offThread = 0;
    for (int i = 0; i < 20; ++i) {
        // Even numbers ask for /missing and odd ones for /hello, ten each. The 404s count as
        // answered too, since they are not transport errors.
        http.send(get(server.url(i % 2 ? "/hello" : "/missing")), [&](const HttpResponse& r) {
            if (std::this_thread::get_id() != eventThread) ++offThread;
            if (!r.transportError) ++answered;
        });
    }
    // Requests count as in flight until poll() delivers them, so this holds even if some replies
    // have already come in.
    EXPECT_EQ(http.inFlight(), 20u);
    ASSERT_TRUE(http.waitForReplies(15000));
    http.poll();
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(offThread, 0);
    auto lines = http.log().lines();
    ASSERT_EQ(lines.size(), 20u);
    // Log lines keep the order of sending, not of finishing: request 0 went to /missing and stays
    // first.
    EXPECT_EQ(lines[0], "GET " + server.url("/missing") + " 404");
}

TEST(CurlHttpClient, OversizedReplyFailsAndDestroyingWithRequestsInFlightIsSafe) {
    LoopbackServer server;
    {
        // The /hello body is 8 bytes long, twice the limit of 4.
        CurlHttpClient small(CurlHttpClient::Options{.maxBodyBytes = 4});
        auto r = roundTrip(small, get(server.url("/hello")));
        EXPECT_TRUE(r.transportError);
    }
    bool called = false;
    {
        // The client is destroyed while /stall is still holding its reply. The callback must be
        // dropped, not run, and called sits outside the block so that it can be checked
        // afterwards.
        CurlHttpClient http;
        http.send(get(server.url("/stall")), [&](const HttpResponse&) { called = true; });
    }
    EXPECT_FALSE(called);
}

}  // namespace
