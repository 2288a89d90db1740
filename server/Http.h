#pragma once
// The server's own small HTTP/1.1 layer (Boost.Beast over Boost.Asio, kept out of this header):
// asynchronous connections on a fixed pool of threads, a deadline for each whole request, limits on
// everything a client sends before any handler runs, and a cap on open connections.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace slots_server::http {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;  // as sent: "GET", "POST", "HEAD"...
    std::string target;  // as sent, with the query
    std::string path;    // %-decoded, without the query
    Fields params;       // the query's, decoded, in order
    Fields headers;      // in order, names as sent
    std::string body;
    std::string remoteAddress;         // the socket's peer
    std::vector<std::string> matches;  // the route's groups; [0] is the whole path

    std::string header(std::string_view name) const;  // the first of that name (any case); "" when none
    bool hasParam(std::string_view name) const;
    std::string param(std::string_view name) const;  // the first; "" when none
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType;
    Fields headers;  // besides Content-Type, Content-Length and Connection
    // A body shared by many replies (the web game's files): sent in place of `body` when set.
    std::shared_ptr<const std::string> sharedBody;

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
    void setHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
    }
};

using Handler = std::function<void(const Request&, Response&)>;

// "a=1&b=x+y": each pair decoded ('+' is a space); a piece with no name is skipped.
Fields parseQuery(std::string_view text);
// %XX escapes decoded (a broken one kept as it is); '+' becomes a space only when asked.
std::string decodeUrl(std::string_view text, bool plusIsSpace);

struct Settings {
    size_t threads = 0;         // 0: one per core
    double headerSeconds = 10;  // the request line and every header, from the first byte
    double bodySeconds = 10;    // the body: this, plus its size at minBodyBytesPerSecond
    size_t minBodyBytesPerSecond = 64 * 1024;
    double idleSeconds = 5;              // a keep-alive connection between requests
    size_t maxRequestLineBytes = 8192;   // the target; longer: 414
    size_t maxHeaderCount = 100;         // more: 431
    size_t maxHeaderBytes = 16 * 1024;   // request line and headers together; more: 431
    size_t defaultBodyBytes = 8 * 1024;  // for a request no route takes
    size_t maxConnections = 4096;        // open at once, in all
    size_t maxConnectionsPerAddress = 256;
    // The threads that run handlers which wait on the database's writer; 0: four per serving thread.
    size_t blockingThreads = 0;
};

// Where a route's handler runs. `quick` ones run on the connection's own thread. `blocking` ones wait
// for something slower than a request (a write's commit, which the grouped writer makes them wait
// for), so they run on threads of their own and the other connections of that thread go on meanwhile.
enum class Work { quick, blocking };

class Server {
  public:
    // Called once a request has been answered (also when the layer refused it after its headers).
    using Logger = std::function<void(const Request&, int status)>;

    explicit Server(Settings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // `pattern` must match the whole decoded path; a GET route answers HEAD too. Routes are tried in
    // the order given. A body longer than maxBodyBytes, sized or chunked, is refused with 413.
    void route(std::string method, std::string pattern, size_t maxBodyBytes, Handler handler,
               Work work = Work::quick);
    void setLogger(Logger logger);

    int bind(const std::string& host, int port);  // port 0: any free one; returns the port, or -1
    bool run();                                   // serves on the pool until stop(); false when not bound
    void stop();  // stops accepting, lets replies in flight finish (a few seconds at most), ends run()
    bool isRunning() const;

    struct Impl;  // opaque: Beast stays in Http.cpp

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace slots_server::http
