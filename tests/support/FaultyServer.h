#pragma once
// A server on loopback that misbehaves in one way on every request: nobody listening, a connection
// reset, bytes that are not HTTP, a body cut short, status 500, a 200 with garbage, or a request
// taken and never answered. It is a few lines of POSIX sockets, since a reset or a reply that is not
// HTTP cannot be had from an HTTP library.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class Fault { Refused, Reset, NotHttp, ShortBody, Status500, GarbageBody, Stall };

class FaultyServer {
  public:
    explicit FaultyServer(Fault fault) : fault_(fault) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (fault == Fault::Refused) {
            ::close(listener_);  // the port was ours a moment ago: nobody listens on it now
            listener_ = -1;
            return;
        }
        EXPECT_EQ(::listen(listener_, 64), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~FaultyServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(m_);
        for (int fd : held_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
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
    // Reads up to the end of the head (and whatever of the body came with it).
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
               "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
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
                send(fd, "this is no HTTP at all\r\n\r\n\x01\x02\x03");
                break;
            case Fault::ShortBody:  // a body promised, half of it sent
                send(fd, reply("200 OK", R"({"result")", 20));
                break;
            case Fault::Status500:
                send(fd, reply("500 Internal Server Error", "oops", 4));
                break;
            case Fault::GarbageBody: {
                const std::string body = "<<{not json, not a number}>>";
                send(fd, reply("200 OK", body, body.size()));
                break;
            }
            case Fault::Stall: {
                std::lock_guard<std::mutex> lock(m_);
                held_.push_back(fd);  // taken, never answered
                return;
            }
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
    std::mutex m_;
    std::vector<int> held_;
};

}  // namespace testsupport
