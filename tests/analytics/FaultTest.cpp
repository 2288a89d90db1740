// The client against a server that misbehaves in one way on every request: nobody listening, a
// connection reset, bytes that are not HTTP, a body cut short, status 500, a 200 with garbage, and
// a server that takes the request and never answers (past the 10 s time-out). Nothing reaches the
// player, nothing queued is lost, and frames go on while requests are out.
//
// The server is a few lines of POSIX sockets, since a reset or a reply that is not HTTP cannot be had
// from an HTTP library.
#include <gtest/gtest.h>

#include "engine/platform/Toasts.h"
#include "tests/analytics/AnalyticsFixture.h"

using namespace analyticstest;

namespace {

enum class Fault { Refused, Reset, NotHttp, ShortBody, Status500, GarbageBody, Stall };

class FaultyServer {
  public:
    explicit FaultyServer(Fault fault) : fault_(fault) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (fault == Fault::Refused) {
            ::close(listener_);  // ours a moment ago: nobody listens on it now
            listener_ = -1;
            return;
        }
        EXPECT_EQ(::listen(listener_, 64), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~FaultyServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }
    std::string url() const { return loopback(port_); }
    int requests() const { return requests_; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            readHead(fd);
            ++requests_;
            answer(fd);
        }
    }
    static void readHead(int fd) {
        std::string got;
        char buf[4096];
        for (int i = 0; i < 100 && got.find("\r\n\r\n") == std::string::npos; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
    }
    static void send(int fd, const std::string& bytes) {
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    static std::string reply(const std::string& status, const std::string& body, size_t length) {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n" + body;
    }
    void answer(int fd) {
        switch (fault_) {
            case Fault::Reset: {
                linger l{1, 0};  // closing now sends a reset, not an orderly end
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                break;
            }
            case Fault::NotHttp:
                send(fd, "this is no HTTP at all\r\n\r\n\x01\x02");
                break;
            case Fault::ShortBody:  // the success body promised, half of it sent
                send(fd, reply("200 OK", R"({"result")", 20));
                break;
            case Fault::Status500:
                send(fd, reply("500 Internal Server Error", "oops", 4));
                break;
            case Fault::GarbageBody:
                send(fd, reply("200 OK", "<<garbage>>", 11));
                break;
            case Fault::Stall:
                held_.push_back(fd);  // taken, never answered
                return;
            case Fault::Refused:
                break;
        }
        ::close(fd);
    }

    Fault fault_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
    std::vector<int> held_;  // the serving thread's only
};

struct Form {
    const char* name;
    Fault fault;
    bool answers;  // an answer that is not a network error starts the session
};
class Faults : public ::testing::TestWithParam<Form> {};

TEST_P(Faults, NothingReachesThePlayerNothingQueuedIsLostAndFramesGoOn) {
    TempDir docs;
    FaultyServer server(GetParam().fault);
    Client c(docs.dir, server.url());
    for (int n = 1; n <= 3; ++n) c.event("Ads:loaded", n);
    c.emit("init");
    c.emit("setUserData", {{"gender", "male"}});
    EXPECT_TRUE(c.rt.errors().report({"boom", "\ntrace"}));
    // While the requests are out, frames and timers run as ever.
    const uint64_t frames = c.rt.frameCount();
    c.rt.advance(1000);
    EXPECT_EQ(c.rt.frameCount(), frames + 60);
    c.settle();
    EXPECT_EQ(c.countly->sessionStarted(), GetParam().answers);
    c.event("Ads:displayed", 4);
    c.emit("none", Json::object(), true);
    c.wait(GetParam().fault == Fault::Stall ? 1000 : 25000);  // retries, heartbeats, bulk sends
    EXPECT_EQ(c.queuedNumbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c.countly->queue().total(), 4u);
    auto* toasts = dynamic_cast<engine::RecordingToasts*>(&c.rt.toasts());
    ASSERT_NE(toasts, nullptr);
    EXPECT_TRUE(toasts->texts().empty());
    if (GetParam().fault != Fault::Refused) {
        EXPECT_GT(server.requests(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Faults,
    ::testing::Values(Form{"Refused", Fault::Refused, false}, Form{"Reset", Fault::Reset, false},
                      Form{"NotHttp", Fault::NotHttp, false}, Form{"ShortBody", Fault::ShortBody, false},
                      Form{"Status500", Fault::Status500, true},
                      Form{"GarbageBody", Fault::GarbageBody, true}, Form{"Stall", Fault::Stall, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
