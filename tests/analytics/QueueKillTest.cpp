// A game that queues analytics events in a loop, and sends them to the collector as it goes, is killed
// with SIGKILL at random moments, 200 times. After every kill the queue file decodes and holds no
// record twice, and every event the game had queued is in the file or in the collector. A last run
// left to finish sends what is left: the collector then holds every event, and twice only an event
// that was still in the file at a kill (a batch whose reply the kill lost is sent again, and the
// collector stores every record of every batch, as Countly does).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <random>
#include <set>

#include "tests/analytics/AnalyticsFixture.h"

extern char** environ;

using namespace analyticstest;

namespace {

// Runs the child game; returns its pid and the read end of its standard output.
std::pair<pid_t, int> spawnChild(const TempDir& docs, const std::string& url, long first, long count) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string firstText = std::to_string(first), countText = std::to_string(count);
    const std::string docsText = docs.dir.string();
    const char* argv[] = {SLOTS_QUEUE_CHILD, docsText.c_str(),  url.c_str(),
                          firstText.c_str(), countText.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, SLOTS_QUEUE_CHILD, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    return {pid, out[0]};
}

// Whole lines read so far: the ids the child reported queued.
void readIds(int fd, std::string& pending, std::vector<long>& ids, int timeoutMs) {
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            ids.push_back(std::stol(pending.substr(0, nl)));
            pending.erase(0, nl + 1);
        }
        if (!ids.empty()) timeoutMs = 0;  // then only what is already there
    }
}

std::vector<long> idsInFile(const fs::path& file) {
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto j = slots::parseJson(text);
    std::vector<long> ids;
    if (!j || !j->is_object() || !(*j)["requests"].is_object()) {
        ADD_FAILURE() << "the queue file does not decode: " << text.substr(0, 200);
        return ids;
    }
    for (const auto& list : (*j)["requests"])
        for (const auto& r : list)
            if (r.contains("events")) ids.push_back(r["events"][0]["segmentation"]["id"].get<long>());
    return ids;
}

TEST(QueueKill, EveryQueuedEventSurvivesTwoHundredKillsAndOnlyAnUnacknowledgedOneComesTwice) {
    TempDir docs;
    Collector collector(docs.file("server.db"));
    std::mt19937 rng(20260304);
    std::set<long> queued;
    std::set<long> unacknowledgedAtAKill;  // maybe sent, its reply lost: the next run sends it again
    size_t sentDuringKills = 0;
    for (int round = 0; round < 200; ++round) {
        const long first = round * 100000L;
        auto [pid, fd] = spawnChild(docs, collector.url(), first, -1);
        std::string pending;
        std::vector<long> ids;
        readIds(fd, pending, ids, 5000);  // the first event is queued
        ASSERT_FALSE(ids.empty()) << "round " << round;
        ::usleep(std::uniform_int_distribution<int>(0, 6000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        readIds(fd, pending, ids, 0);
        ::close(fd);
        queued.insert(ids.begin(), ids.end());

        const std::vector<long> inFile = idsInFile(docs.dir / "cacheTable.json");
        const std::set<long> fileSet(inFile.begin(), inFile.end());
        ASSERT_EQ(fileSet.size(), inFile.size()) << "a record twice in the file, round " << round;
        unacknowledgedAtAKill.insert(fileSet.begin(), fileSet.end());
        std::set<long> sent;
        for (auto& t : collector.column("SELECT json_extract(segmentation, '$.id') FROM analytics_events"))
            sent.insert(std::stol(t));
        for (long id : queued)
            ASSERT_TRUE(fileSet.count(id) || sent.count(id)) << "event " << id << " lost, round " << round;
        sentDuringKills = sent.size();
    }
    // The kills fell on sends and acknowledgments too, not only on queueing.
    std::cerr << queued.size() << " events queued, " << sentDuringKills << " sent before the last run\n";
    EXPECT_GT(sentDuringKills, 0u);
    // A last run that is not killed sends everything left.
    auto [pid, fd] = spawnChild(docs, collector.url(), 999'000'000L, 3);
    std::string pending;
    std::vector<long> ids;
    readIds(fd, pending, ids, 5000);
    int status = 0;
    ::waitpid(pid, &status, 0);
    readIds(fd, pending, ids, 0);
    ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    queued.insert(ids.begin(), ids.end());
    EXPECT_EQ(idsInFile(docs.dir / "cacheTable.json"), std::vector<long>{});
    std::map<long, int> times;
    for (auto& t : collector.column("SELECT json_extract(segmentation, '$.id') FROM analytics_events"))
        ++times[std::stol(t)];
    size_t twice = 0;
    for (long id : queued) {
        EXPECT_GE(times[id], 1) << "event " << id;
        if (times[id] > 1) {
            ++twice;
            EXPECT_TRUE(unacknowledgedAtAKill.count(id)) << "event " << id << " stored twice, never resent";
        }
    }
    std::cerr << twice << " events stored again after a lost reply\n";
    EXPECT_GE(queued.size(), 200u);
}

}  // namespace
