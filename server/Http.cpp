#include "server/Http.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>
#include <unordered_map>

namespace slots_server::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string* findIn(const Fields& fields, std::string_view name, bool anyCase) {
    for (const auto& [k, v] : fields)
        if (anyCase ? sameName(k, name) : k == name) return &v;
    return nullptr;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

constexpr const char* kText = "text/plain; charset=utf-8";
// What a refused body may still send us while its refusal goes out, so the client reads the reply
// instead of a reset.
constexpr size_t kLingerBytes = 4 * 1024 * 1024;
constexpr double kLingerSeconds = 2;
constexpr double kStopSeconds = 5;

// Seconds a byte of a body may take at the slowest rate allowed.
double perByte(const Settings& s) {
    return 1.0 / static_cast<double>(std::max<size_t>(s.minBodyBytesPerSecond, 1));
}

// A parse error, as against the client going away or cutting the message short.
bool malformed(const beast::error_code& ec) {
    return ec && ec.category() == make_error_code(bhttp::error::end_of_stream).category() &&
           ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

}  // namespace

std::string Request::header(std::string_view name) const {
    const std::string* v = findIn(headers, name, true);
    return v ? *v : std::string();
}

bool Request::hasParam(std::string_view name) const {
    return findIn(params, name, false) != nullptr;
}

std::string Request::param(std::string_view name) const {
    const std::string* v = findIn(params, name, false);
    return v ? *v : std::string();
}

std::string decodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

Fields parseQuery(std::string_view text) {
    Fields out;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        const size_t eq = piece.find('=');
        const std::string_view name = piece.substr(0, eq);
        if (name.empty()) continue;
        out.emplace_back(decodeUrl(name, true), eq == std::string_view::npos
                                                    ? std::string()
                                                    : decodeUrl(piece.substr(eq + 1), true));
    }
    return out;
}

struct Route {
    std::string method;
    std::regex pattern;
    size_t maxBodyBytes;
    Handler handler;
    Work work;
    // Plain text every match must contain: a path without one of them skips the regex, which was the
    // largest cost of a request of ours.
    std::vector<std::string> literals;
};

// The runs of plain characters outside groups and brackets, each cut before a quantifier. Nothing for
// a pattern with alternatives, where no run is certain.
std::vector<std::string> requiredLiterals(std::string_view pattern) {
    std::vector<std::string> out;
    if (pattern.find('|') != std::string_view::npos) return out;
    std::string run;
    int depth = 0;
    bool bracket = false;
    auto flush = [&] {
        if (run.size() >= 2) out.push_back(run);
        run.clear();
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-';
        if (bracket) {
            if (c == ']') bracket = false;
        } else if (c == '\\') {
            flush();
            ++i;  // the escaped character is not taken
        } else if (c == '[') {
            flush();
            bracket = true;
        } else if (c == '(') {
            flush();
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && plain) {
            run += c;
        } else {
            // A quantifier makes the character before it optional.
            if ((c == '?' || c == '*' || c == '{') && !run.empty()) run.pop_back();
            flush();
        }
    }
    flush();
    return out;
}

class Connection;

struct IdleState {
    enum : int { busy, idle, shed };
    std::atomic<int> state{busy};
    std::atomic<uint64_t> since{0};
};

struct Server::Impl {
    explicit Impl(Settings s) : settings(withThreads(s)) {}
    static Settings withThreads(Settings s) {
        if (s.threads == 0) s.threads = std::max(2u, std::thread::hardware_concurrency());
        if (s.blockingThreads == 0) s.blockingThreads = 4 * s.threads;
        return s;
    }

    Settings settings;
    std::vector<Route> routes;
    Logger logger;

    // The open connections, by id: what the caps count and what stop() and shedding reach. A
    // connection's idleness is an atomic it shares with its entry, so a request takes no lock for it.
    struct Entry {
        std::weak_ptr<Connection> connection;
        std::string address;
        std::shared_ptr<IdleState> idle;
    };
    std::mutex mutex;
    std::condition_variable drained;
    std::unordered_map<uint64_t, Entry> open;
    std::unordered_map<std::string, size_t> perAddress;
    uint64_t nextId = 0;
    std::atomic<uint64_t> idleTick{0};

    std::atomic<bool> running{false}, stopping{false};
    std::mutex runMutex;

    // One context per thread, each connection on one of them: a request is read, handled and
    // answered on one thread, with no hand-over between threads on the way (which cost a third of
    // the rate with one context shared by the pool). Declared after what connections touch as they
    // go: the contexts (and the handlers they still hold) go first.
    std::vector<std::unique_ptr<net::io_context>> contexts = [this] {
        std::vector<std::unique_ptr<net::io_context>> c;
        for (size_t i = 0; i < settings.threads; ++i) c.push_back(std::make_unique<net::io_context>(1));
        return c;
    }();
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning = [this] {
        std::vector<net::executor_work_guard<net::io_context::executor_type>> w;
        for (auto& c : contexts) w.push_back(net::make_work_guard(*c));
        return w;
    }();
    size_t nextContext = 0, acceptingInto = 0;
    tcp::acceptor acceptor{*contexts[0]};
    net::steady_timer retry{*contexts[0]};
    // Deadlines are kept as plain times and enforced by a sweep on each context every 100 ms: a timer
    // armed and cancelled for every read and write cost a fifth of the rate.
    struct Sweep {
        std::vector<std::weak_ptr<Connection>> connections;  // touched only on the context's thread
        std::unique_ptr<net::steady_timer> timer;
    };
    std::vector<Sweep> sweeps = [this] {
        std::vector<Sweep> w(contexts.size());
        for (size_t i = 0; i < contexts.size(); ++i)
            w[i].timer = std::make_unique<net::steady_timer>(*contexts[i]);
        return w;
    }();
    void sweep(size_t context);
    // Last, so it is gone first: its threads are joined while everything a handler touches is still here.
    net::thread_pool blocking{settings.blockingThreads};

    void accept();
    void admit(tcp::socket socket);
    void release(uint64_t id);
    // Under the mutex: closes the longest-idle connection (of `address` when given); false: none idle.
    // `held` keeps the connection shed: were this the last reference, its end (which takes the lock)
    // must come after the caller lets go of the lock.
    bool shedIdle(const std::string* address, std::vector<std::shared_ptr<Connection>>& held);
    void forget(std::unordered_map<uint64_t, Entry>::iterator it);

    const Route* find(const Request& req, std::vector<std::string>& matches) const {
        std::string_view method = req.method;
        if (method == "HEAD") method = "GET";
        std::smatch m;
        for (const Route& r : routes)
            if (r.method == method &&
                std::all_of(r.literals.begin(), r.literals.end(),
                            [&](const std::string& l) { return req.path.find(l) != std::string::npos; }) &&
                std::regex_match(req.path, m, r.pattern)) {
                matches.assign(m.begin(), m.end());
                return &r;
            }
        return nullptr;
    }
};

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(Server::Impl& server, tcp::socket socket, size_t context, uint64_t id, std::string address,
               std::shared_ptr<IdleState> idle)
        : server_(server),
          socket_(std::move(socket)),
          context_(context),
          id_(id),
          address_(std::move(address)),
          idle_(std::move(idle)) {}
    ~Connection() { server_.release(id_); }

    void start() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            self->server_.sweeps[self->context_].connections.push_back(self->weak_from_this());
            self->readHeader();
        });
    }

    // On the connection's own thread, from its context's sweep.
    void expireIfPast(Clock::time_point now) {
        if (now < deadline_) return;
        deadline_ = Clock::time_point::max();
        closeNow();
    }

    // On stop: a connection waiting for (or in the middle of) a request goes now; one whose reply is
    // on its way goes after it.
    void stopSoon() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            if (!self->writing_ && !self->handing_) self->closeNow();
        });
    }
    void shed() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->closeNow(); });
    }

  private:
    using Reply = bhttp::response<bhttp::span_body<const char>>;

    void awaitRequest() {
        if (server_.stopping) return closeNow();
        if (buffer_.size() > 0) return readHeader();  // the next one of a pipeline is already here
        idle_->since = server_.idleTick++;
        idle_->state = IdleState::idle;
        deadline_ = Clock::now() + seconds(server_.settings.idleSeconds);
        socket_.async_read_some(
            buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
                if (ec) return self->closeNow();
                self->buffer_.commit(n);
                int expected = IdleState::idle;
                if (!self->idle_->state.compare_exchange_strong(expected, IdleState::busy))
                    return self->closeNow();  // shed meanwhile
                self->readHeader();
            });
    }

    void readHeader() {
        request_ = Request();
        response_ = Response();
        route_ = nullptr;
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.settings.maxHeaderBytes));
        // Each route's own limit is set once its headers are in (none here would refuse every body).
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        deadline_ = Clock::now() + seconds(server_.settings.headerSeconds);
        bhttp::async_read_header(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec == bhttp::error::header_limit) return refuse(431, "request headers too large");
        if (ec == bhttp::error::bad_content_length || ec == bhttp::error::bad_transfer_encoding)
            return refuse(400, "conflicting message framing");
        if (malformed(ec)) return refuse(400, "malformed request");
        if (ec) return closeNow();  // gone, timed out or cut off: nobody to answer

        auto& msg = parser_->get();
        request_.method = std::string(msg.method_string());
        request_.target = std::string(msg.target());
        request_.remoteAddress = address_;
        const size_t question = request_.target.find('?');
        request_.path = decodeUrl(std::string_view(request_.target).substr(0, question), false);
        if (question != std::string::npos)
            request_.params = parseQuery(std::string_view(request_.target).substr(question + 1));
        size_t count = 0;
        for (const auto& f : msg) {
            request_.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
            ++count;
        }
        keepAlive_ = msg.keep_alive();
        if (request_.target.size() > server_.settings.maxRequestLineBytes)
            return refuse(414, "request target too long");
        if (count > server_.settings.maxHeaderCount) return refuse(431, "too many request headers");
        // A body's length must be stated one way only: a proxy in front may read it the other way.
        if (msg.count(bhttp::field::transfer_encoding) > 0) {
            if (msg.count(bhttp::field::content_length) > 0 ||
                msg.count(bhttp::field::transfer_encoding) > 1 ||
                !sameName(trimmed(msg[bhttp::field::transfer_encoding]), "chunked"))
                return refuse(400, "conflicting message framing");
        }

        route_ = server_.find(request_, request_.matches);
        const size_t limit = route_ ? route_->maxBodyBytes : server_.settings.defaultBodyBytes;
        if (auto declared = parser_->content_length(); declared && *declared > limit)
            return refuse(413, "body too large");
        if (parser_->is_done()) return handle();
        parser_->body_limit(limit);
        bodyStart_ = Clock::now();
        if (sameName(trimmed(msg[bhttp::field::expect]), "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            deadline_ = Clock::now() + seconds(server_.settings.headerSeconds);
            return net::async_write(socket_, net::buffer(kContinue),
                                    [self = shared_from_this()](beast::error_code ec, size_t) {
                                        if (ec) return self->closeNow();
                                        self->readBody();
                                    });
        }
        readBody();
    }

    static std::string_view trimmed(beast::string_view v) {
        std::string_view s(v.data(), v.size());
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }

    // The body's deadline grows with what it declares, or for a chunked one with what has come so far.
    void readBody() {
        const auto& s = server_.settings;
        const uint64_t bytes = parser_->content_length().value_or(parser_->get().body().size());
        deadline_ = bodyStart_ + seconds(s.bodySeconds + perByte(s) * static_cast<double>(bytes));
        bhttp::async_read_some(socket_, buffer_, *parser_,
                               [self = shared_from_this()](beast::error_code ec, size_t) {
                                   if (ec == bhttp::error::body_limit)
                                       return self->refuse(413, "body too large");
                                   if (malformed(ec)) return self->refuse(400, "malformed body");
                                   if (ec) return self->closeNow();
                                   if (!self->parser_->is_done()) return self->readBody();
                                   self->handle();
                               });
    }

    void handle() {
        request_.body = std::move(parser_->get().body());
        if (route_ && route_->work == Work::blocking) {
            // Nothing else of this connection runs until the reply is posted back: the request and
            // the reply are the handler's alone meanwhile, and no deadline runs.
            handing_ = true;
            deadline_ = Clock::time_point::max();
            net::post(server_.blocking, [self = shared_from_this()] {
                self->answer();
                net::post(self->socket_.get_executor(), [self] {
                    self->handing_ = false;
                    self->send(false);
                });
            });
            return;
        }
        answer();
        send(false);
    }

    void answer() {
        if (!route_) {
            response_.status = 404;
            response_.setContent("not found", kText);
        } else {
            try {
                route_->handler(request_, response_);
            } catch (const std::exception& e) {
                std::cerr << "slots-server: error on " << request_.method << ": " << e.what() << '\n';
                response_ = Response();
                response_.status = 500;
                response_.setContent("server error", kText);
            }
        }
    }

    // A refusal after which the rest of what the client sends cannot be read as requests.
    void refuse(int status, const char* reason) {
        response_ = Response();
        response_.status = status;
        response_.setContent(reason, kText);
        send(true);
    }

    void send(bool thenClose) {
        if (server_.logger && !request_.method.empty()) server_.logger(request_, response_.status);
        const auto& s = server_.settings;
        const std::string& body = response_.sharedBody ? *response_.sharedBody : response_.body;
        reply_.emplace(static_cast<bhttp::status>(response_.status),
                       parser_ && parser_->is_header_done() ? parser_->get().version() : 11);
        if (!response_.contentType.empty()) reply_->set(bhttp::field::content_type, response_.contentType);
        for (const auto& [name, value] : response_.headers) reply_->insert(name, value);
        // A HEAD reply says how long the body would be and sends none.
        if (request_.method != "HEAD")
            reply_->body() = bhttp::span_body<const char>::value_type(body.data(), body.size());
        reply_->content_length(body.size());
        closeAfter_ = thenClose || !keepAlive_ || server_.stopping;
        reply_->keep_alive(!closeAfter_);
        writing_ = true;
        deadline_ = Clock::now() + seconds(s.bodySeconds + perByte(s) * static_cast<double>(body.size()));
        bhttp::async_write(socket_, *reply_, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->reply_.reset();
            if (ec) return self->closeNow();
            // Closing with bytes of the client's still unread would reset the connection, and the
            // reset may reach the client before it has read the reply.
            if (self->closeAfter_) return self->linger();
            self->awaitRequest();
        });
    }

    // After the last reply: our side is done, and what the client still sends is read and dropped for a
    // moment, so the reply is not lost to a reset.
    void linger() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        deadline_ = Clock::now() + seconds(kLingerSeconds);
        drain();
    }
    void drain() {
        buffer_.clear();
        socket_.async_read_some(buffer_.prepare(65536),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kLingerBytes) return self->closeNow();
                                    self->drain();
                                });
    }

    void closeNow() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

    Server::Impl& server_;
    tcp::socket socket_;
    const size_t context_;
    // The deadline of whatever the connection waits for now; its context's sweep closes it once past.
    Clock::time_point deadline_ = Clock::time_point::max();
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<Reply> reply_;
    Request request_;
    Response response_;
    const Route* route_ = nullptr;
    Clock::time_point bodyStart_;
    size_t drained_ = 0;
    bool keepAlive_ = true, closeAfter_ = false, writing_ = false, handing_ = false;
    const uint64_t id_;
    const std::string address_;
    const std::shared_ptr<IdleState> idle_;
};

void Server::Impl::accept() {
    acceptingInto = nextContext++ % contexts.size();
    acceptor.async_accept(*contexts[acceptingInto], [this](beast::error_code ec, tcp::socket socket) {
        if (!acceptor.is_open() || stopping) return;
        if (ec) {
            // Out of descriptors, most likely: try again in a moment rather than spin.
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](beast::error_code) { accept(); });
            return;
        }
        admit(std::move(socket));
        accept();
    });
}

void Server::Impl::admit(tcp::socket socket) {
    beast::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;
    std::string address = peer.address().to_string();
    socket.set_option(tcp::no_delay(true), ec);  // headers and body may go out in separate writes
    std::shared_ptr<Connection> connection;
    std::vector<std::shared_ptr<Connection>> shed;  // let go after the lock (their end takes it)
    {
        std::lock_guard lock(mutex);
        const bool roomForAddress =
            perAddress[address] < settings.maxConnectionsPerAddress || shedIdle(&address, shed);
        const bool room =
            roomForAddress && (open.size() < settings.maxConnections || shedIdle(nullptr, shed));
        if (!room) {
            if (perAddress[address] == 0) perAddress.erase(address);
            // Told at once, without a read: a client that waits for nothing is not kept waiting.
            static const std::string kBusy =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                "Content-Length: 20\r\nRetry-After: 1\r\nConnection: close\r\n\r\ntoo many connections";
            socket.non_blocking(true, ec);
            socket.write_some(net::buffer(kBusy), ec);
            socket.shutdown(tcp::socket::shutdown_both, ec);
            socket.close(ec);
            return;
        }
        const uint64_t id = nextId++;
        auto idle = std::make_shared<IdleState>();
        connection = std::make_shared<Connection>(*this, std::move(socket), acceptingInto, id, address, idle);
        open.emplace(id, Entry{connection, address, idle});
        ++perAddress[address];
    }
    connection->start();
}

void Server::Impl::forget(std::unordered_map<uint64_t, Entry>::iterator it) {
    auto count = perAddress.find(it->second.address);
    if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
    open.erase(it);
    if (open.empty()) drained.notify_all();
}

void Server::Impl::release(uint64_t id) {
    std::lock_guard lock(mutex);
    if (auto it = open.find(id); it != open.end()) forget(it);
}

bool Server::Impl::shedIdle(const std::string* address, std::vector<std::shared_ptr<Connection>>& held) {
    auto oldest = open.end();
    for (;;) {
        oldest = open.end();
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->second.idle->state == IdleState::idle && (!address || it->second.address == *address) &&
                (oldest == open.end() || it->second.idle->since < oldest->second.idle->since))
                oldest = it;
        if (oldest == open.end()) return false;
        // Taken only if still idle: one that has just begun a request is left alone, and the next
        // longest-idle tried.
        int expected = IdleState::idle;
        if (oldest->second.idle->state.compare_exchange_strong(expected, IdleState::shed)) break;
    }
    // Counted out now, so the newcomer fits; the socket itself is closed on its own thread.
    if (auto c = oldest->second.connection.lock()) {
        c->shed();
        held.push_back(std::move(c));
    }
    forget(oldest);
    return true;
}

void Server::Impl::sweep(size_t context) {
    Sweep& w = sweeps[context];
    const auto now = Clock::now();
    for (size_t k = 0; k < w.connections.size();) {
        if (auto c = w.connections[k].lock()) {
            c->expireIfPast(now);
            ++k;
        } else {
            w.connections[k] = std::move(w.connections.back());
            w.connections.pop_back();
        }
    }
    w.timer->expires_after(std::chrono::milliseconds(100));
    w.timer->async_wait([this, context](beast::error_code ec) {
        if (!ec) sweep(context);
    });
}

Server::Server(Settings settings) : impl_(std::make_shared<Impl>(settings)) {}

Server::~Server() {
    stop();
}

void Server::route(std::string method, std::string pattern, size_t maxBodyBytes, Handler handler, Work work) {
    auto literals = requiredLiterals(pattern);
    impl_->routes.push_back(Route{std::move(method), std::regex(pattern), maxBodyBytes, std::move(handler), work,
                                  std::move(literals)});
}

void Server::setLogger(Logger logger) {
    impl_->logger = std::move(logger);
}

int Server::bind(const std::string& host, int port) {
    beast::error_code ec;
    tcp::resolver resolver(*impl_->contexts[0]);
    auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec) return -1;
    for (const auto& entry : results) {
        auto& a = impl_->acceptor;
        a.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
        a.set_option(net::socket_base::reuse_address(true), ec);
        a.bind(entry.endpoint(), ec);
        if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
        if (!ec) return a.local_endpoint().port();
        a.close(ec);
    }
    return -1;
}

bool Server::run() {
    Impl& s = *impl_;
    std::lock_guard runLock(s.runMutex);
    if (!s.acceptor.is_open() || s.stopping) return false;
    net::post(s.acceptor.get_executor(), [&s] { s.accept(); });
    for (size_t i = 0; i < s.contexts.size(); ++i) net::post(*s.contexts[i], [&s, i] { s.sweep(i); });
    s.running = true;
    auto work = [&s](size_t i) {
        for (;;) {
            try {
                s.contexts[i]->run();
                return;
            } catch (const std::exception& e) {
                std::cerr << "slots-server: " << e.what() << '\n';
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t i = 1; i < s.contexts.size(); ++i) pool.emplace_back(work, i);
    work(0);
    for (auto& t : pool) t.join();
    s.running = false;
    return true;
}

void Server::stop() {
    Impl& s = *impl_;
    if (s.stopping.exchange(true)) return;
    net::post(s.acceptor.get_executor(), [&s] {
        beast::error_code ec;
        s.acceptor.close(ec);
        s.retry.cancel();
    });
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [id, entry] : s.open)
            if (auto c = entry.connection.lock()) open.push_back(std::move(c));
    }
    for (auto& c : open) c->stopSoon();
    open.clear();  // a connection's last owner may be here, and its end takes the lock
    std::unique_lock lock(s.mutex);
    s.drained.wait_for(lock, seconds(kStopSeconds), [&s] { return s.open.empty(); });
    lock.unlock();
    for (auto& w : s.keepRunning) w.reset();
    for (auto& c : s.contexts) c->stop();
    // run() returns once its threads have seen the stop.
    std::lock_guard runLock(s.runMutex);
}

bool Server::isRunning() const {
    return impl_->running && !impl_->stopping;
}

}  // namespace slots_server::http
