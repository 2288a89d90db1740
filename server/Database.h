#pragma once
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace slots_server {

// A failure of SQLite itself (disk full, corrupt file): the request gets a 500, the server goes on.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement;

// One SQLite connection with its prepared statements, kept for the connection's life so that a
// request never compiles SQL. Every value reaches SQLite through a bound parameter.
class Connection {
  public:
    Connection(const std::string& path, bool readOnly);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement& prepare(const char* sql);  // cached by the text's address: call with literals only
    void exec(const char* sql);           // fixed statements without parameters (pragmas, schema)
    sqlite3* handle() { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

// A prepared statement; use() hands out a Binding that resets it when the step is over.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    class Binding {
      public:
        explicit Binding(Statement& s) : s_(s) {}
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
        Binding& bind(int index, std::string_view text);
        Binding& bind(int index, int64_t value);
        Binding& bind(int index, double value);
        Binding& bindOrNull(int index, const std::optional<std::string>& text);
        Binding& bindOrNull(int index, std::optional<int64_t> value);
        bool step();  // true while a row is ready; false when done; throws on error
        int64_t integer(int column) const;
        double real(int column) const;
        bool isNull(int column) const;
        std::string text(int column) const;

      private:
        Statement& s_;
    };
    Binding use() { return Binding(*this); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The database file: one writer connection, and a pool of read connections that WAL lets run
// beside it. Writes queue for a thread of their own, which takes every work queued by then, runs them
// in one transaction with a savepoint around each, and commits once: SQLite takes one writer at a
// time anyway, and a group's commit costs little more than one work's. (The first waiting caller
// acting as the writer measured slower under load: each group then began only once the next caller
// had woken.)
class Database {
  public:
    explicit Database(std::string path);  // creates the file and its tables when missing
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void read(const std::function<void(Connection&)>& work);
    // Runs `work` in a transaction and returns once it is committed. A throw from the work undoes
    // only that work's changes and reaches this caller; a failed commit (a full disk) reaches every
    // caller whose work it held, as a DatabaseError. Keep parsing and checks out of the work: it runs
    // on the writer thread, which every other write waits for.
    void write(const std::function<void(Connection&)>& work);

  private:
    // A log of this many pages (4 KiB each) wakes the checkpointer; at this many the next write
    // restarts the log first. A restart holds the writers some 20 ms (the copy's fsyncs):
    // at 4,000 pages it came five times a second under saturating submissions and took their p99
    // from 11 to 28 ms; at 16,000 the p99 is 14 ms and the log's file stays under about 70 MB.
    static constexpr int kCheckpointPages = 1000;
    static constexpr int kRestartPages = 16 * kCheckpointPages;
    // One group holds at most this many works, and takes no more once it has run this long, so a
    // queue of bulk ingests cannot hold a score's acknowledgement for long.
    static constexpr size_t kGroupWorks = 256;
    static constexpr std::chrono::microseconds kGroupTime{4000};

    struct QueuedWrite {
        const std::function<void(Connection&)>* work = nullptr;
        std::exception_ptr error;  // the caller's outcome, set by the writer thread
        bool done = false;         // under queueMutex_
        std::condition_variable wake;
    };
    void writeQueued();  // the writer thread
    // Writes the works of group_ from its start in one transaction; returns how many it took.
    size_t writeGroup() noexcept;
    static int logGrew(void* self, sqlite3*, const char*, int pages);  // the writer's WAL hook
    void checkpoint(Connection& c);
    void restartLog();  // on the writer thread

    std::string path_;
    std::unique_ptr<Connection> writer_;  // the writer thread's (the constructor's before it starts)
    Statement* begin_ = nullptr;          // the transaction's own statements, prepared once
    Statement* commit_ = nullptr;
    Statement* rollback_ = nullptr;
    Statement* savepoint_ = nullptr;
    Statement* release_ = nullptr;
    Statement* rollbackTo_ = nullptr;
    std::vector<QueuedWrite*> group_;
    std::mutex queueMutex_;
    std::deque<QueuedWrite*> queue_;                   // in order; a work leaves it once its outcome is set
    std::vector<std::unique_ptr<QueuedWrite>> slots_;  // one for each caller that ever waited at once
    std::vector<QueuedWrite*> freeSlots_;
    std::condition_variable writerWake_;
    bool writerStopped_ = false;  // under queueMutex_
    std::thread writerThread_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopped_ = false;
    bool checkpointDue_ = false;                 // under stopMutex_
    std::atomic<bool> checkpointWanted_{false};  // the writer asked since the last round
    bool restartDue_ = false;                    // the writer thread's, as the two below
    int restartTriedAt_ = 0;                     // the log's pages at the last restart tried
    int loggedPages_ = 0;                        // the log's pages after the last commit
    std::mutex checkpointMutex_;                 // one checkpoint at a time
    std::thread checkpointer_;
};

}  // namespace slots_server
