// The yardstick for slots-server's HTTP layer: a bare Boost.Beast server with the same threading (one
// io_context per thread, a connection fixed on one) that answers every request with a fixed board-sized
// JSON body, no routing, no limits, no database. bench_server_load measures it in slots-server's place:
//   SLOTS_BENCH_SERVER=build/default/bench/server/bench_bare_beast_server bench_server_load
// It takes slots-server's command line and ignores everything but --port and --threads.
#include <functional>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

const std::string kBody = [] {
    std::string b = R"({"leaderboardData":[)";
    for (int i = 0; i < 100; ++i)
        b += std::string(i ? "," : "") + R"({"avatar":"12","deviceID":")" + std::string(64, 'a') +
             R"(","score":)" + std::to_string(5'000'000 - i) + R"(,"username":"Player)" +
             std::to_string(50000 + i) + "\"}";
    return b + "]}";
}();

class Session : public std::enable_shared_from_this<Session> {
  public:
    explicit Session(tcp::socket s) : stream_(std::move(s)) {}
    void read() {
        request_ = {};
        http::async_read(
            stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return;
                self->reply_ = {http::status::ok, self->request_.version()};
                self->reply_.set(http::field::content_type, "application/json");
                self->reply_.body() = kBody;
                self->reply_.keep_alive(self->request_.keep_alive());
                self->reply_.prepare_payload();
                http::async_write(self->stream_, self->reply_, [self](beast::error_code ec, size_t) {
                    if (!ec && self->reply_.keep_alive()) self->read();
                });
            });
    }

  private:
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> reply_;
};

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    size_t threads = std::max(2u, std::thread::hardware_concurrency());
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--port") port = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--threads") threads = static_cast<size_t>(std::atoi(argv[i + 1]));
    }
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    for (size_t i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        work.push_back(net::make_work_guard(*contexts.back()));
    }
    tcp::acceptor acceptor(*contexts[0],
                           {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    size_t next = 0;
    std::function<void()> accept = [&] {
        acceptor.async_accept(*contexts[next++ % contexts.size()], [&](beast::error_code ec, tcp::socket s) {
            if (!ec) {
                s.set_option(tcp::no_delay(true));
                std::make_shared<Session>(std::move(s))->read();
            }
            accept();
        });
    };
    accept();
    std::cout << "slots-server listening on http://127.0.0.1:" << acceptor.local_endpoint().port()
              << std::endl;
    std::vector<std::thread> pool;
    for (size_t i = 1; i < threads; ++i) pool.emplace_back([&, i] { contexts[i]->run(); });
    contexts[0]->run();
    for (auto& t : pool) t.join();
}
