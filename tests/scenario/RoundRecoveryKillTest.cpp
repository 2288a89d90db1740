// The game is killed (SIGKILL) at random moments, again and again, over more than a thousand spins
// with free spins and minigames among them, and launched again each time over the same documents
// folder. Whatever the moment, the books on disk must balance: the credits are the start less every
// bet plus every payment the game history records (the round under way counted from its own record
// in the store), no round is paid twice and none goes missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "app/Screens.h"
#include "minigames/Minigames.h"
#include "scenes/Popups.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

namespace fs = std::filesystem;
using slots::Json;

constexpr double kStartCredits = 10000000;

// One launch over `docs`: start-up as on the phone, then a player in a hurry, for `spins` spins or
// until killed. The machine draws a minigame every 10 spins here, so a run meets many.
struct Player {
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;
    engine::Random choice;

    static engine::Backends backends(const fs::path& resources, const fs::path& docs) {
        engine::Backends b;
        b.files = std::make_unique<engine::Files>(resources, docs);
        b.audio = std::make_unique<engine::RecordingAudio>(true);
        return b;
    }
    Player(const fs::path& resources, const fs::path& docs, uint64_t seed, int64_t wallClock)
        : rt(engine::Runtime::Mode::Virtual, 1, backends(resources, docs)), choice(seed ^ 0xabc) {
        rt.wallClock().set(wallClock);
        app.settings.machineName = "tarkel";
        app.fixedSeed = seed;
        rt.scenes().registerScene("core", [this] { return std::make_unique<slots::CoreScene>(app); });
        slots::registerPopups(rt.scenes(), app);
        slots::registerMinigames(rt.scenes(), app);
        slots::runStartup(app, services);
    }
    engine::DisplayObject* find(const std::string& id) { return rt.stage().root().findById(id); }
    bool tapIf(const std::string& id) {
        engine::DisplayObject* o = find(id);
        if (!o || !o->visibleOnCanvas()) return false;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        return true;
    }
    auto* core() { return dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene()); }
    // Answers whatever is up; the video offer is always declined (a video's reward is not a round).
    void answer() {
        const std::string overlay = rt.scenes().overlayName();
        if (overlay == slots::screens::kLevelUp) {
            tapIf("levelUpOk");
        } else if (overlay == slots::screens::kGiftPopup) {
            if (!tapIf("giftClosed")) tapIf("giftOpened");
        } else if (overlay == slots::screens::kAdPopup) {
            tapIf("adPopupNoThanks");
        } else if (dynamic_cast<slots::Minigame*>(rt.scenes().overlay())) {
            for (const char* id :
                 {"wheel", "card1", "card2", "card3", "card4", "card5", "card6", "chest1", "chest2", "chest3",
                  "chest4", "chest5", "chest6", "chest7", "chest8", "chest9"})
                tapIf(id);
            if (find("cutRopeRope")) rt.drag(0, 300 + 40 * choice.uniformInt(0, 6), 720, 330, 100);
        } else if (!overlay.empty() && overlay != slots::screens::kSplash) {
            rt.tap(360, 640);
        }
    }
    // Plays `spins` paid spins, then plays out what is under way. `started` hears of the end of
    // start-up and of each spin as it starts.
    void play(int spins, const std::function<void()>& started) {
        rt.advance(3100);
        started();
        for (int step = 0; step < 200000 && spins > 0; ++step) {
            answer();
            slots::CoreScene* m = core();
            if (m && !m->isLocked() && rt.scenes().overlayName().empty() && choice.uniformInt(1, 3) == 1) {
                tapIf("spinButton");
                if (m->isLocked()) --spins, started();
            }
            rt.advance(100);
        }
        for (int step = 0; step < 20000; ++step) {
            slots::CoreScene* m = core();
            if (m && !m->isLocked() && rt.scenes().overlayName().empty()) break;
            answer();
            rt.advance(100);
        }
    }
};

Json readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return Json();
    return Json::parse(in, nullptr, false);
}

// The books as the files tell them, kept across kills: every round the history has shown, by id.
struct Books {
    std::map<double, std::pair<double, double>> rounds;  // id: bet, paid
    int spins = 0, freeSpinRounds = 0, minigameRounds = 0, recovered = 0, recoveredRich = 0;
    std::vector<std::string> faults;

    void fault(const std::string& f) {
        if (faults.size() < 10) faults.push_back(f);
    }
    void check(const fs::path& docs, int launch) {
        const Json store = readJson(docs / "gamestore.json");
        const Json history = readJson(docs / "history.json");
        if (!store.is_object()) return fault("launch " + std::to_string(launch) + ": no store");
        const Json& list = slots::jsonList(history, "rounds");
        double newest = rounds.empty() ? 0 : rounds.rbegin()->first;
        double newestShown = 0;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {  // oldest first
            const double id = slots::jsonNumber(*it, "id");
            const double bet = slots::jsonNumber(*it, "bet"), paid = slots::jsonNumber(*it, "paid");
            newestShown = std::max(newestShown, id);
            if (auto known = rounds.find(id); known != rounds.end()) {
                if (known->second != std::make_pair(bet, paid))
                    fault("round " + std::to_string(id) + " changed after it was recorded");
                continue;
            }
            if (id != newest + 1)
                fault("launch " + std::to_string(launch) + ": round " + std::to_string(id) + " follows " +
                      std::to_string(newest));
            newest = id;
            rounds[id] = {bet, paid};
            spins += static_cast<int>(slots::jsonList(*it, "spins").size());
            freeSpinRounds += slots::jsonNumber(*it, "freeSpins") > 0;
            minigameRounds += !slots::jsonList(*it, "minigames").empty();
            recovered += slots::jsonFlag(*it, "recovered");
            recoveredRich +=
                slots::jsonFlag(*it, "recovered") &&
                (slots::jsonNumber(*it, "freeSpins") > 0 || !slots::jsonList(*it, "minigames").empty());
        }
        double bets = 0, paid = 0;
        for (const auto& [id, r] : rounds) bets += r.first, paid += r.second;
        // The round in the store that the history does not hold yet: under way, or just closed.
        const Json& round = slots::jsonRecord(store, "round");
        if (slots::jsonNumber(round, "id") > newestShown) {
            bets += slots::jsonNumber(round, "bet");
            paid += slots::jsonNumber(round, "paid");
        }
        const double credits = slots::jsonNumber(store, "credits", -1);
        if (credits != kStartCredits - bets + paid)
            fault("launch " + std::to_string(launch) + ": credits " + std::to_string(credits) +
                  ", the books say " + std::to_string(kStartCredits - bets + paid));
    }
};

TEST(RoundRecovery, KilledAtRandomMomentsNoRoundIsLostOrPaidTwice) {
    scenario::FilesInMemory inMemory;
    scenario::Resources res(scenario::MachineSetup{"tarkel", [](const fs::path& dir) {
                                                       scenario::editJson(
                                                           dir / "machinedata.json", [](Json& j) {
                                                               j["reels"]["miniGameAfterXSpins"] = 10;
                                                           });
                                                   }});
    const fs::path docs = fs::temp_directory_path() / ("slots-recovery-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    std::ofstream(docs / "gamestore.json")
        << Json{{"username", "Kill"}, {"credits", kStartCredits}, {"betAmount", 5}}.dump();
    Books books;
    std::mt19937 rng(20270102);
    int launch = 0;
    for (; launch < 400 && (books.spins < 1000 || launch < 80); ++launch) {
        std::fflush(nullptr);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            Player p(res.dir, docs, 1000 + static_cast<uint64_t>(launch), 1767225600 + launch * 600);
            // At most this many spins: the history's hundred rounds hold every round of a launch.
            p.play(60, [fd = pipe[1]] { (void)!::write(fd, "s", 1); });
            ::pause();
            _exit(0);
        }
        ::close(pipe[1]);
        // The moment: now and then during start-up; otherwise a few spins in (however fast this
        // build plays them), and a random time after.
        const int spins = launch % 8 == 0 ? -1 : std::uniform_int_distribution<int>(0, 40)(rng);
        for (int heard = -1; heard < spins;) {
            pollfd fd{pipe[0], POLLIN, 0};
            char c;
            if (::poll(&fd, 1, 60000) <= 0 || ::read(pipe[0], &c, 1) != 1) break;
            ++heard;
        }
        usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
        kill(child, SIGKILL);
        ::close(pipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        books.check(docs, launch);
        ASSERT_TRUE(books.faults.empty()) << books.faults.front();
    }
    // A last launch finishes whatever the last kill cut short, and plays a few spins more.
    {
        Player p(res.dir, docs, 7, 1767225600 + launch * 600);
        p.play(5, [] {});
        p.rt.flush();
    }
    books.check(docs, launch);
    for (const auto& f : books.faults) ADD_FAILURE() << f;
    const Json store = readJson(docs / "gamestore.json");
    EXPECT_FALSE(slots::jsonFlag(slots::jsonRecord(store, "round"), "open")) << "the last round was finished";
    EXPECT_GE(books.spins, 1000);
    EXPECT_GT(books.freeSpinRounds, 0);
    EXPECT_GT(books.minigameRounds, 10);
    EXPECT_GT(books.recovered, 20);
    EXPECT_GT(books.recoveredRich, 0) << "a free-spin run or a minigame finished after a kill";
    std::printf(
        "%d launches, %d spins, %zu rounds, %d with free spins, %d with minigames, %d finished after a kill "
        "(%d of them with free spins or a minigame)\n",
        launch, books.spins, books.rounds.size(), books.freeSpinRounds, books.minigameRounds, books.recovered,
        books.recoveredRich);
    fs::remove_all(docs);
}

}  // namespace
