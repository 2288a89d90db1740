// Many callers writing at once through the real Database: their works are committed in groups, and
// each caller is told exactly what became of its own work, whatever else its group held.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "server/Database.h"

namespace {

using namespace server_test;
using slots_server::Connection;
using slots_server::DatabaseError;

// What a work does after writing its own row.
enum class Kind {
    plain,             // nothing more
    throws,            // throws an error of its own
    breaksConstraint,  // writes its row twice: SQLite refuses the statement, the transaction goes on
    fillsDisk,         // grows the file past its page limit: SQLite rolls the whole transaction back
    failsCommit,       // makes the commit of its transaction fail
};
constexpr Kind kKinds[] = {Kind::plain, Kind::plain,       Kind::throws, Kind::plain, Kind::breaksConstraint,
                           Kind::plain, Kind::failsCommit, Kind::plain,  Kind::plain, Kind::fillsDisk,
                           Kind::plain, Kind::plain,       Kind::throws};

enum class Told { nothing, success, databaseError, ownError };

struct Outcome {
    Kind kind = Kind::plain;
    int64_t transaction = -1;       // which transaction the work ran in (see Hooks)
    bool endedTransaction = false;  // its failure ended the transaction (SQLite rolled it all back)
    Told told = Told::nothing;
    std::string message;
};

// Counts the writer's transactions as they end: a work that reads the count runs in transaction
// number `ends`. Fails the commit when a work asked for it.
struct Hooks {
    std::atomic<int64_t> ends{0};
    std::atomic<bool> failCommit{false};
    static int committing(void* self) {
        auto* h = static_cast<Hooks*>(self);
        ++h->ends;
        return h->failCommit.exchange(false) ? 1 : 0;  // non-zero turns the COMMIT into a rollback
    }
    static void rolledBack(void* self) {
        auto* h = static_cast<Hooks*>(self);
        ++h->ends;
        h->failCommit = false;  // that transaction is over: the request went with it
    }
};

void insertRow(Connection& c, int thread, int seq) {
    c.prepare("INSERT INTO w (thread, seq) VALUES (?1, ?2)")
        .use()
        .bind(1, int64_t{thread})
        .bind(2, int64_t{seq})
        .step();
}

void fillDisk(Connection& c) {
    int64_t pages = 0, limit = 0;
    {
        auto q = c.prepare("PRAGMA page_count").use();
        if (q.step()) pages = q.integer(0);
    }
    {
        auto q = c.prepare("PRAGMA max_page_count").use();
        if (q.step()) limit = q.integer(0);
    }
    const std::string cap = "PRAGMA max_page_count=" + std::to_string(pages);
    const std::string back = "PRAGMA max_page_count=" + std::to_string(limit);
    c.exec(cap.c_str());
    try {
        c.prepare("INSERT INTO w (thread, seq, body) VALUES (-1, -1, zeroblob(1000000))").use().step();
    } catch (...) {
        c.exec(back.c_str());  // a connection's setting, not part of the transaction
        throw;
    }
    c.exec(back.c_str());
}

TEST(DatabaseWrite, EachCallerIsToldWhatBecameOfItsOwnWork) {
    constexpr int kThreads = 16;
    constexpr int kWrites = 120;
    TempDir dir;
    slots_server::Database db(dir.file("write.db"));
    Hooks hooks;
    db.write([&](Connection& c) {
        c.exec(
            "CREATE TABLE w (id INTEGER PRIMARY KEY, thread INTEGER, seq INTEGER, body BLOB, UNIQUE (thread, "
            "seq))");
        sqlite3_commit_hook(c.handle(), &Hooks::committing, &hooks);
        sqlite3_rollback_hook(c.handle(), &Hooks::rolledBack, &hooks);
    });

    std::vector<std::vector<Outcome>> outcomes(kThreads, std::vector<Outcome>(kWrites));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                Outcome& o = outcomes[t][i];
                o.kind = kKinds[(i + 5 * t) % std::size(kKinds)];
                const std::string own = "work " + std::to_string(t) + "/" + std::to_string(i);
                try {
                    db.write([&](Connection& c) {
                        o.transaction = hooks.ends;
                        insertRow(c, t, i);
                        switch (o.kind) {
                            case Kind::plain:
                                break;
                            case Kind::throws:
                                throw std::runtime_error(own);
                            case Kind::breaksConstraint:
                                insertRow(c, t, i);
                                break;
                            case Kind::fillsDisk:
                                try {
                                    fillDisk(c);
                                } catch (...) {
                                    o.endedTransaction = sqlite3_get_autocommit(c.handle()) != 0;
                                    throw;
                                }
                                break;
                            case Kind::failsCommit:
                                hooks.failCommit = true;
                                break;
                        }
                    });
                    o.told = Told::success;
                } catch (const DatabaseError& e) {
                    o.told = Told::databaseError;
                    o.message = e.what();
                } catch (const std::runtime_error& e) {
                    o.told = Told::ownError;
                    o.message = e.what();
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    // A transaction that held a work making it fail, and the works each transaction held.
    std::set<int64_t> failedTransactions;
    std::map<int64_t, int> works;
    for (const auto& row : outcomes)
        for (const Outcome& o : row) {
            ASSERT_GE(o.transaction, 0);
            ++works[o.transaction];
            if (o.endedTransaction || o.kind == Kind::failsCommit) failedTransactions.insert(o.transaction);
        }

    std::vector<std::vector<int>> stored(kThreads);  // each thread's rows, in the order written
    db.read([&](Connection& c) {
        auto q = c.prepare("SELECT thread, seq FROM w WHERE thread >= 0 ORDER BY id").use();
        while (q.step())
            stored.at(static_cast<size_t>(q.integer(0))).push_back(static_cast<int>(q.integer(1)));
    });

    int largestFailedGroup = 0;
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected;
        for (int i = 0; i < kWrites; ++i) {
            const Outcome& o = outcomes[t][i];
            const bool groupFailed = failedTransactions.count(o.transaction) > 0;
            if (groupFailed) largestFailedGroup = std::max(largestFailedGroup, works[o.transaction]);
            const bool stays = (o.kind == Kind::plain || o.kind == Kind::failsCommit) && !groupFailed;
            if (stays) expected.push_back(i);
            const Told want = stays                    ? Told::success
                              : o.kind == Kind::throws ? Told::ownError
                                                       : Told::databaseError;
            EXPECT_EQ(o.told, want) << "work " << t << "/" << i << " (" << o.message << ")";
            if (o.kind == Kind::throws) {
                EXPECT_EQ(o.message, "work " + std::to_string(t) + "/" + std::to_string(i));
            }
        }
        // Exactly the works their callers were told succeeded, in each caller's order.
        EXPECT_EQ(stored[t], expected) << "thread " << t;
    }
    // The grouping itself: some commit held several callers' works, and a failed one failed them all.
    const int largestGroup = std::max_element(works.begin(), works.end(), [](auto& a, auto& b) {
                                 return a.second < b.second;
                             })->second;
    EXPECT_GT(largestGroup, 1);
    EXPECT_GT(largestFailedGroup, 1);
    std::cout << works.size() << " transactions for " << kThreads * kWrites << " works; largest group "
              << largestGroup << ", largest failed " << largestFailedGroup << "\n";

    // The writer goes on after all that, the file whole.
    db.write([](Connection& c) { c.exec("INSERT INTO w (thread, seq) VALUES (-2, 0)"); });
    db.read([](Connection& c) {
        auto q = c.prepare("PRAGMA integrity_check").use();
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), "ok");
    });
}

}  // namespace
