// The HTTP layer of the real slots-server, over loopback in raw bytes: framing and limits, pipelining,
// half-close, the deadlines and the connection caps. Deadlines are set short by options; a test that
// waits for one checks only that the connection was closed, with a generous bound on the wait.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerFixture.h"
#include "tests/server/ServerProcess.h"

namespace {

using server_test::formBody;
using server_test::ServerProcess;
using server_test::TempDir;
using Clock = std::chrono::steady_clock;

// One parsed reply. `head` holds the status line and the headers without the blank line that ends
// them; a status of 0 means that nothing was parsed.
struct Reply {
    int status = 0;
    std::string head;
    std::string body;
};

// A client connection from a loopback address of our choice (127.0.0.2 and up are this machine too).
class Socket {
  public:
    // Binding before connecting sets the address the server sees, which is what its per-address
    // cap counts. The local port stays 0, so the system picks a free one.
    explicit Socket(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        // Success means only that the handshake is done, which the kernel may do before the server
        // accepts. A client that is turned away can therefore look connected at first and find out
        // when it reads.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~Socket() { ::close(fd_); }
    // A copy would close the same descriptor a second time; tests that need several sockets hold
    // them by pointer.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed its end (a reset or a broken pipe).
    bool send(std::string_view bytes) {
        // The kernel may take only a part of the bytes at a time, so the rest is offered again
        // until none is left.
        while (!bytes.empty()) {
            // Without MSG_NOSIGNAL, writing to a connection that the server has closed would raise
            // SIGPIPE, whose default action ends the test program.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // Ends only the sending side; replies can still be read.
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    // Whole replies, up to `count`, as they come within `seconds`; fewer when the server closes.
    std::vector<Reply> read(size_t count, double seconds = 10) {
        std::vector<Reply> out;
        // One deadline for the whole call, not one for each reply.
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        while (out.size() < count) {
            // What is buffered is used up before waiting for more: several pipelined replies can
            // arrive in one piece, and a wait between them would be for bytes that need not come.
            if (auto r = takeReply()) {
                out.push_back(*r);
                continue;
            }
            // False on a close as well as at the deadline. A reply that is only partly there stays
            // in pending_ for a later call.
            if (!fill(until)) break;
        }
        return out;
    }
    // True when the server closes the connection within `seconds` (whatever it sends before).
    bool closedWithin(double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        // fill does all the work in the condition. The loop ends at a close or at the deadline,
        // and closed_ tells which; replies read on the way are kept in pending_.
        while (fill(until)) {
        }
        return closed_;
    }
    // Without waiting: has the server closed it?
    bool closedNow() {
        // A deadline of now makes the poll return at once. At most one chunk is taken, so a close
        // that lies behind more unread data is noticed by a later call.
        fill(Clock::now());
        return closed_;
    }

  private:
    // Waits for bytes until the deadline and appends one chunk to pending_. Returns false when
    // nothing came in time or the connection is closed; once closed, it no longer touches the
    // socket.
    bool fill(Clock::time_point until) {
        if (closed_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        // The time left can be negative when the deadline has passed, and poll takes a negative
        // timeout as waiting without end, hence the floor of 0.
        if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // Zero is the server's orderly end and a negative value an error such as a reset; both
        // count as closed.
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(chunk, static_cast<size_t>(n));
        return true;
    }
    // Takes the first whole reply off the front of pending_, or returns nothing and leaves the
    // buffer as it was, so it can be tried again after each fill.
    std::optional<Reply> takeReply() {
        const size_t end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) return std::nullopt;
        Reply r;
        r.head = pending_.substr(0, end);
        // In "HTTP/1.1 200 OK" the first nine characters are the version and a space, and the next
        // three are the status.
        r.status = std::stoi(r.head.substr(9, 3));
        size_t length = 0;
        // Header names may come in any case. The lowered copy is used only for the search; `head`
        // keeps the original text.
        std::string lower = r.head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line break in the pattern ties the match to the start of a header line. The pattern
        // is 17 characters long, so the number begins right after it; stoul skips the space before
        // it and stops at the line's end. A reply without the header, such as a 100, counts as
        // having no body.
        if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 17));
        // The 4 is the blank line's "\r\n\r\n". Until the whole body is here nothing is removed.
        if (pending_.size() < end + 4 + length) return std::nullopt;
        r.body = pending_.substr(end + 4, length);
        // Removes just this reply, so the next one of a pipeline begins at position 0.
        pending_.erase(0, end + 4 + length);
        return r;
    }

    int fd_ = -1;
    // closed_ goes from false to true once and stays there; closedWithin and closedNow report it.
    bool connected_ = false, closed_ = false;
    std::string pending_;
};

// Runs the server on the test's database, on a port the system picks, and appends the caller's
// options to the common ones. The test asks the returned process for the actual port.
ServerProcess start(const TempDir& dir, std::vector<std::string> options = {}) {
    std::vector<std::string> args{"--port",
                                  "0",
                                  "--db",
                                  dir.file("players.db"),
                                  "--requests-per-minute",
                                  "0",
                                  "--submissions-per-minute",
                                  "0"};
    args.insert(args.end(), options.begin(), options.end());
    return ServerProcess(args);
}

// Reads the server's database file directly and read-only, while the server may still be running.
// Returns -1 when the table cannot be read, which a test can tell from an empty one. The table's
// name is pasted into the statement because SQLite cannot bind a name as a parameter, so pass only
// fixed names.
int64_t rows(const TempDir& dir, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dir.file("players.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // Also reached when the open or the prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Builds a request as raw text and adds no length or coding by itself, so a case can state a wrong
// one or none. Each line in `headers` must end with its own line break; the blank line after them
// is added here.
std::string request(const std::string& method, const std::string& path, const std::string& headers = "",
                    const std::string& body = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: test\r\n" + headers + "\r\n" + body;
}
// A form post whose stated length is that of its body, for the tests in which framing is not the
// point.
std::string sized(const std::string& path, const std::string& body) {
    return request("POST", path,
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n",
                   body);
}
// Splits the body into chunks of `piece` bytes, which must be above 0 as the loop steps by it.
// Sizes are written in hex: ten letters in pieces of 7 give a chunk "7", a chunk "3" and the
// closing "0". An empty body gives only the closing one.
std::string chunked(const std::string& body, size_t piece = 64 * 1024) {
    std::string out;
    char size[32];
    for (size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}
// Stays above the table that uses it: these strings are built at startup in the order they stand
// in the file, and kFraming reads them while it is being built.
const std::string kSession = "app_key=k&device_id=d&begin_session=1";
const std::string kFormType = "Content-Type: application/x-www-form-urlencoded\r\n";

// Raw bytes and the status they must get; the bytes are sent as they are, so a case has full
// control over its framing.
struct FramingCase {
    const char* name;
    std::string bytes;
    int status;  // 200: taken (and its session stored); anything else: refused, closed, nothing stored
};

// Keeps a failure's output to the name, as for the other tables of cases.
void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

// Short lines with different names: 150 of them come to about 2.4 KB, far less than the 20,000
// bytes of the case about the headers' total, so here it is their number that goes too far.
std::string manyHeaders(int n) {
    std::string h;
    for (int i = 0; i < n; ++i) h += "X-Header-" + std::to_string(i) + ": v\r\n";
    return h;
}

// Three kinds of refusal. Too much gets 431, 414 or 413; a length stated up front is refused from
// the headers alone, as the two Sized cases send no body. A message whose end could be read in two
// ways gets a 400: a length beside a transfer coding, or two lengths that differ, where the extra
// & makes the bytes long enough for either. A coding other than plain chunked, or a size that is
// not hex, gets a 400 as well. Two equal lengths leave no doubt and are taken.
const FramingCase kFraming[] = {
    {"HeadersPastTheirTotal", request("GET", "/o/ping", "X-Pad: " + std::string(20000, 'p') + "\r\n"), 431},
    {"TooManyHeaders", request("GET", "/o/ping", manyHeaders(150)), 431},
    {"RequestLineTooLong", request("GET", "/o/ping?pad=" + std::string(9000, 'p')), 414},
    // Its first part is a whole request by itself: the layer must count the whole body.
    {"ChunkedPastTheLimit",
     request("POST", "/i", kFormType + "Transfer-Encoding: chunked\r\n",
             chunked(kSession + "&pad=" + std::string(2100 * 1024, 'p'))),
     413},
    {"ChunkedPastTheGamesLimit",
     request("POST", "/post/slots/score/", kFormType + "Transfer-Encoding: chunked\r\n",
             chunked(formBody({{"deviceID", "d1"}, {"score", "5"}, {"pad", std::string(9000, 'p')}}), 1024)),
     413},
    {"SizedPastTheLimit", request("POST", "/i", kFormType + "Content-Length: 3000000\r\n"), 413},
    {"SizedPastTheGamesLimit", request("POST", "/post/slots/score/", kFormType + "Content-Length: 9000\r\n"),
     413},
    {"LengthAndChunked",
     request("POST", "/i", kFormType + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
             chunked(kSession)),
     400},
    {"ChunkedAndLength",
     request("POST", "/i", kFormType + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
             chunked(kSession)),
     400},
    {"OtherCodingAndLength",
     request(
         "POST", "/i",
         kFormType + "Transfer-Encoding: gzip\r\nContent-Length: " + std::to_string(kSession.size()) + "\r\n",
         kSession),
     400},
    {"TwoDifferentLengths",
     request("POST", "/i",
             kFormType + "Content-Length: " + std::to_string(kSession.size()) +
                 "\r\nContent-Length: " + std::to_string(kSession.size() + 1) + "\r\n",
             kSession + "&"),
     400},
    {"UnknownCoding", request("POST", "/i", kFormType + "Transfer-Encoding: gzip\r\n", kSession), 400},
    {"CodingBeforeChunked",
     request("POST", "/i", kFormType + "Transfer-Encoding: gzip, chunked\r\n", chunked(kSession)), 400},
    {"BadChunkSize",
     request("POST", "/i", kFormType + "Transfer-Encoding: chunked\r\n",
             "zz\r\n" + kSession + "\r\n0\r\n\r\n"),
     400},
    {"ChunkedWithinTheLimit",
     request("POST", "/i", kFormType + "Transfer-Encoding: chunked\r\n", chunked(kSession, 7)), 200},
    {"TwoEqualLengths",
     request("POST", "/i",
             kFormType + "Content-Length: " + std::to_string(kSession.size()) +
                 "\r\nContent-Length: " + std::to_string(kSession.size()) + "\r\n",
             kSession),
     200},
};

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, IsTakenOrRefusedWithItsStatusAndTheServerGoesOn) {
    const FramingCase& c = GetParam();
    TempDir dir;
    ServerProcess server = start(dir);
    ASSERT_GT(server.port(), 0);
    {
        // In a block of its own, so this connection is closed before the next one checks the
        // server.
        Socket s(server.port());
        ASSERT_TRUE(s.connected());
        // The result is not checked: the server may refuse and stop reading before the whole
        // message is out, which is right for the oversized ones.
        s.send(c.bytes);
        const auto replies = s.read(1);
        ASSERT_EQ(replies.size(), 1u) << "no reply";
        EXPECT_EQ(replies[0].status, c.status) << replies[0].head << "\n" << replies[0].body;
        // After a refused message the server cannot tell where the next request would begin, so it
        // has to say that it closes, and then do it.
        if (c.status != 200) {
            EXPECT_NE(replies[0].head.find("Connection: close"), std::string::npos) << replies[0].head;
            EXPECT_TRUE(s.closedWithin(10)) << "a refused message leaves the connection open";
        }
    }
    // A new connection, because the first may be closed by now; it shows that the refusal cost one
    // client its connection and not the server its service.
    Socket next(server.port());
    next.send(request("GET", "/o/ping"));
    const auto alive = next.read(1);
    ASSERT_EQ(alive.size(), 1u) << "the server stopped answering";
    EXPECT_EQ(alive[0].body, R"({"result":"Success"})");
    // The refused cases carry a complete session or a part of one, so a row here would mean that a
    // part was acted on.
    EXPECT_EQ(rows(dir, "analytics_sessions"), c.status == 200 ? 1 : 0);
    // No case ends with a player stored: the ones on the score path are all refused.
    EXPECT_EQ(rows(dir, "players"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Framing, testing::ValuesIn(kFraming),
                         [](const auto& info) { return std::string(info.param.name); });

std::string submission(const std::string& device, int score) {
    return sized("/post/slots/score/", formBody({{"deviceID", device}, {"score", std::to_string(score)}}));
}

// Gives -1 for an unknown player's empty object or a body that is not JSON, so neither is taken
// for a stored score.
int64_t restoredScore(const Reply& r) {
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    return j.is_object() && j.contains("score") ? j["score"].get<int64_t>() : -1;
}

TEST(HttpLayer, PipelinedRequestsAreAllAnsweredInOrderAndAllStored) {
    TempDir dir;
    ServerProcess server = start(dir);
    Socket s(server.port());
    // All five go out before any reply is read. Each restore depends on the submission just before
    // it, so it finds its score only if the requests are carried out one after the other.
    s.send(submission("p1", 10) + request("GET", "/get/slots/restore/p1/") + submission("p2", 20) +
           request("GET", "/get/slots/restore/p2/") + request("GET", "/get/slots/currentrank/0/"));
    const auto r = s.read(5);
    ASSERT_EQ(r.size(), 5u);
    for (const Reply& reply : r) EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(r[0].body, R"({"result":"ok"})");
    EXPECT_EQ(restoredScore(r[1]), 10);
    EXPECT_EQ(r[2].body, R"({"result":"ok"})");
    EXPECT_EQ(restoredScore(r[3]), 20);
    // Both players are above 0, so the rank is 3.
    EXPECT_EQ(r[4].body, "3");
    EXPECT_EQ(rows(dir, "players"), 2);
}

TEST(HttpLayer, AClientThatShutsItsSideAfterItsRequestsStillGetsEveryReply) {
    TempDir dir;
    ServerProcess server = start(dir);
    Socket s(server.port());
    s.send(submission("half", 7) + request("GET", "/get/slots/restore/half/"));
    // The server now reads the end of the input while requests may still be waiting for their
    // answers; it must not take that for a client that has gone.
    s.shutdownWrite();
    const auto r = s.read(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].body, R"({"result":"ok"})");
    EXPECT_EQ(restoredScore(r[1]), 7);
    // With no more requests possible, the server has to close its side by itself once the replies
    // are out.
    EXPECT_TRUE(s.closedWithin(10));
    EXPECT_EQ(rows(dir, "players"), 1);
}

TEST(HttpLayer, AClientThatAsksBeforeSendingItsBodyIsToldToGoOn) {
    TempDir dir;
    ServerProcess server = start(dir);
    Socket s(server.port());
    const std::string body = formBody({{"deviceID", "asker"}, {"score", "3"}});
    // Only the headers go out here. The body is held back until the server asks for it, so a
    // server that waited for it in silence would fail the read below.
    s.send(request(
        "POST", "/post/slots/score/",
        kFormType + "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
    const auto go = s.read(1);
    ASSERT_EQ(go.size(), 1u);
    // The interim answer has no length and no body, so it is read as a reply of its own, and the
    // real one comes with the next read.
    EXPECT_EQ(go[0].status, 100);
    s.send(body);
    const auto r = s.read(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].body, R"({"result":"ok"})");
}

TEST(HttpLayer, AnIdleKeepAliveConnectionIsClosedAfterItsDeadline) {
    TempDir dir;
    ServerProcess server = start(dir, {"--idle-timeout", "0.3"});
    Socket s(server.port());
    s.send(request("GET", "/o/ping"));
    const auto r = s.read(1);
    ASSERT_EQ(r.size(), 1u);
    // A reply that announced the close would make the check below pass without the idle deadline
    // having done anything.
    EXPECT_EQ(r[0].head.find("Connection: close"), std::string::npos) << "kept alive until idle";
    EXPECT_TRUE(s.closedWithin(15));
}

// A few connections that trickle their headers or bodies, and more than the cap from the same address:
// the cap turns the extra ones away at once, the deadlines close the slow ones, and all the while a
// client on another address is served by a pool of two threads.
TEST(HttpLayer, SlowClientsAreCutOffAndDoNotHoldOutAnOrdinaryClient) {
    // The cap of 6 is exactly the number of slow connections opened below, so that each further
    // one from their address is over it.
    TempDir dir;
    ServerProcess server = start(dir, {"--threads", "2", "--header-timeout", "1", "--body-timeout", "1",
                                       "--max-connections-per-address", "6"});
    ASSERT_GT(server.port(), 0);
    std::vector<std::unique_ptr<Socket>> slow;
    std::vector<std::string> trickle;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(std::make_unique<Socket>(server.port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
        // The even ones never finish their headers. The odd ones send theirs whole and then
        // trickle the body they announced, so the two deadlines are both put to work.
        if (i % 2 == 0) {
            trickle.push_back(request("GET", "/o/ping", "X-Slow: " + std::string(200, 's') + "\r\n"));
        } else {
            slow.back()->send(request("POST", "/i", kFormType + "Content-Length: 10000\r\n"));
            trickle.push_back(std::string(10000, 'b'));
        }
        // One byte goes out at once, so each connection is in the middle of its message from the
        // start.
        slow.back()->send(trickle.back().substr(0, 1));
    }
    for (int i = 0; i < 3; ++i) {
        // A newcomer over the cap may be closed without a word or get a 503 first, depending on
        // where it is turned away; both are accepted.
        Socket extra(server.port(), "127.0.0.2");
        const auto r = extra.read(1);
        EXPECT_TRUE(r.empty() ? extra.closedWithin(10) : r[0].status == 503) << "past the per-address cap";
    }
    // `sent` starts at 1 because the first byte of each trickle has gone out already.
    size_t sent = 1, answered = 0, asked = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    // Also reads whatever the server sent, so a 408 or the like before the close does not hide it.
    auto allClosed = [&] {
        for (auto& s : slow)
            if (!s->closedNow()) return false;
        return true;
    };
    // One byte per connection and round, with at least 100 ms between rounds, makes about 200
    // bytes in the 20 seconds. The headers are longer than that and the bodies much longer, so no
    // message is finished and only a deadline can close these connections.
    while (!allClosed() && Clock::now() < giveUp) {
        for (size_t i = 0; i < slow.size(); ++i)
            if (sent < trickle[i].size()) slow[i]->send(trickle[i].substr(sent, 1));
        ++sent;
        Socket ordinary(server.port());
        ordinary.send(request("GET", "/get/slots/currentrank/0/"));
        ++asked;
        const auto r = ordinary.read(1);
        // No player is stored in this test, so the rank is 1.
        if (r.size() == 1 && r[0].body == "1") ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(allClosed()) << "a slow connection outlived its deadline by far";
    // Without at least one round, the comparison below would hold as 0 equal to 0.
    EXPECT_GT(asked, 0u);
    EXPECT_EQ(answered, asked) << "the ordinary client was held out";
}

// The options that limit the server to two connections, by one kind of cap or the other.
struct CapCase {
    const char* name;
    std::vector<std::string> options;
};

class Caps : public testing::TestWithParam<CapCase> {};

// With room for two: a third newcomer closes the longest-idle connection; with both busy, a newcomer
// is turned away.
TEST_P(Caps, IdleConnectionsAreShedFirstThenNewcomersAreTurnedAway) {
    TempDir dir;
    auto options = GetParam().options;
    // Far longer than the test takes, so an idle connection that closes here was closed to make
    // room and not by its deadline.
    options.insert(options.end(), {"--idle-timeout", "60"});
    ServerProcess server = start(dir, options);
    Socket a(server.port()), b(server.port());
    // A finished request leaves each connection open and idle, which is what makes it one that can
    // be closed for a newcomer.
    for (Socket* s : {&a, &b}) {
        s->send(request("GET", "/o/ping"));
        ASSERT_EQ(s->read(1).size(), 1u);
    }
    // The replies can reach us a moment before the server counts those connections idle again; a
    // newcomer in that moment is turned away, as it should be, so it tries again.
    std::unique_ptr<Socket> third;
    for (int attempt = 0; attempt < 50; ++attempt) {
        third = std::make_unique<Socket>(server.port());
        third->send(request("GET", "/o/ping"));
        const auto reply = third->read(1, 2);
        if (reply.size() == 1 && reply[0].status == 200) break;
        // Drops the failed try before the next one, so that it does not itself take up room; after
        // the last try the pointer stays null, which the check below looks for.
        third.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(third) << "no newcomer was let in";
    Socket& c = *third;
    // One idle connection made room: the one idle longest by the server's clock, which under load need
    // not be the one answered first. The other still answers.
    Socket* kept = &b;
    // Waits up to 3 seconds for `a`, the likelier one, before turning to `b`.
    if (!a.closedWithin(3)) {
        ASSERT_TRUE(b.closedWithin(10)) << "no idle connection was closed for the newcomer";
        kept = &a;
    }
    // The reply shows that one connection was closed and not both.
    kept->send(request("GET", "/o/ping"));
    ASSERT_EQ(kept->read(1).size(), 1u) << "the other idle connection was closed too";
    Socket& b2 = *kept;

    b2.send("GET /o/ping HTTP/1.1\r\n");  // both in the middle of a request: nothing idle to shed
    c.send("GET /o/ping HTTP/1.1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // for the server to have read them
    // Sends nothing: it is the connection itself that must be refused.
    Socket d(server.port());
    const auto r = d.read(1);
    EXPECT_TRUE(r.empty() ? d.closedWithin(10) : r[0].status == 503);
    // Completes the request begun above. An answer shows that the connection was kept although it
    // was in the middle of a request when the newcomer came.
    b2.send("Host: t\r\n\r\n");
    const auto finished = b2.read(1);
    ASSERT_EQ(finished.size(), 1u) << "a busy connection was closed for the newcomer";
    EXPECT_EQ(finished[0].status, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, Caps,
                         testing::Values(CapCase{"PerAddress", {"--max-connections-per-address", "2"}},
                                         CapCase{"InAll", {"--max-connections", "2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Submissions wait for their commit off the connections' threads; a stop in the middle of many still
// ends cleanly, and every one acknowledged is in the file (each device's score is the last one it was
// told was taken, or a later one).
TEST(HttpLayer, AStopAmongSubmissionsLeavesEveryAcknowledgedOneStored) {
    TempDir dir;
    ServerProcess server = start(dir);
    constexpr int kSockets = 8, kEach = 200;
    std::vector<std::unique_ptr<Socket>> sockets;
    for (int k = 0; k < kSockets; ++k) {
        sockets.push_back(std::make_unique<Socket>(server.port()));
        std::string burst;
        // Each device's scores go up from 1 to 200, so a stored score tells how far the server got
        // through that socket's requests.
        for (int n = 1; n <= kEach; ++n) burst += submission("stop" + std::to_string(k), n);
        sockets.back()->send(burst);
    }
    // Long enough for the server to begin on the bursts, so that the stop comes among them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The replies are read only after the program has ended; those it sent before are still
    // waiting in the sockets.
    const int status = server.signalAndWait(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    sqlite3* db = nullptr;
    // Opened after the server has exited, so only what it left in the file counts.
    ASSERT_EQ(sqlite3_open_v2(dir.file("players.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (int k = 0; k < kSockets; ++k) {
        // Fewer than 200 are expected when the stop came early; the number is not checked, only
        // what it promises.
        const auto replies = sockets[k]->read(kEach, 2);
        for (const Reply& r : replies) EXPECT_EQ(r.body, R"({"result":"ok"})");
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT score FROM players WHERE device_id = 'stop" + std::to_string(k) + "'";
        // Stays 0 when the device has no row, which passes only if nothing was acknowledged to it.
        int64_t stored = 0;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            stored = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        // Replies come in the order of the requests, so 37 of them acknowledge the scores 1 to 37
        // and the file must hold at least 37. It can hold more, when a submission was stored and
        // its reply did not get out.
        EXPECT_GE(stored, static_cast<int64_t>(replies.size())) << "socket " << k;
    }
    sqlite3_close(db);
}

TEST(HttpLayer, AStopEndsTheProgramCleanlyWithConnectionsOpen) {
    TempDir dir;
    ServerProcess server = start(dir);
    // One connection idle after a reply and one in the middle of its headers, the two states a
    // stop must not wait for.
    Socket idle(server.port()), partial(server.port());
    idle.send(request("GET", "/o/ping"));
    ASSERT_EQ(idle.read(1).size(), 1u);
    partial.send("GET /o/ping HTTP/1.1\r\n");
    // Gives the partial request time to reach the server before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int status = server.signalAndWait(SIGTERM);
    // WIFEXITED is false for a program that died of the signal, so this asks for an orderly exit
    // with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // A second is enough, as the process is gone and the system closes its sockets with it.
    EXPECT_TRUE(idle.closedWithin(1));
    EXPECT_TRUE(partial.closedWithin(1));
}

}  // namespace
