// Sustained writes with reads beside them: the checkpoints copy the log back into the database file
// while the load goes on, so the log's file stays under a bound however many writes there are.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

#include "ServerFixture.h"
#include "server/Database.h"

namespace {

using namespace server_test;
using slots_server::Connection;

uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

TEST(DatabaseLog, StaysBoundedUnderSustainedWrites) {
    // Each write a transaction of its own, as a score submission is: at least two pages of log each.
    constexpr int kWrites = 100'000;
    constexpr size_t kRowBytes = 400;
    // Far below what the writes put in the log (some 480 MB when nothing is copied back).
    constexpr uintmax_t kLogBound = 128u << 20;
    TempDir dir;
    const std::string path = dir.file("load.db");
    uintmax_t largest = 0;
    slots_server::Database db(path);
    db.write([](Connection& c) { c.exec("CREATE TABLE load (id INTEGER PRIMARY KEY, body TEXT NOT NULL)"); });
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done)
            db.read([](Connection& c) {
                auto q = c.prepare("SELECT body FROM load ORDER BY id DESC LIMIT 1").use();
                q.step();
            });
    });
    const std::string body(kRowBytes, 'x');
    for (int i = 0; i < kWrites; ++i) {
        db.write([&](Connection& c) {
            c.prepare("INSERT INTO load (body) VALUES (?1)").use().bind(1, body).step();
        });
        if (i % 256 == 0) largest = std::max(largest, sizeOf(path + "-wal"));
    }
    done = true;
    reader.join();
    largest = std::max(largest, sizeOf(path + "-wal"));
    EXPECT_LT(largest, kLogBound) << "the log's file reached " << (largest >> 20) << " MB";
    // The rows reached the database file itself while it was open, not only at a clean close.
    EXPECT_GT(sizeOf(path), uintmax_t{kWrites} * kRowBytes / 2);
    std::cout << "largest log file: " << (largest >> 10) << " KB; database file " << (sizeOf(path) >> 10)
              << " KB\n";
}

}  // namespace
