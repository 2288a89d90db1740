// The desktop program driven from a script, end to end, as a bug report or a screenshot run uses it.
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A folder of its own for one run's files, gone when the run is over.
struct TempDir {
    fs::path dir;
    explicit TempDir(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir), fs::create_directories(dir);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct ProcessRun {
    int status;
    std::string out;
};

ProcessRun slots(const std::string& args, const std::string& script) {
    const TempDir dir("slots-drive");
    std::ofstream(dir.dir / "script.txt") << script;
    const std::string cmd = std::string(SLOTS_BINARY) + " --headless --script " +
                            (dir.dir / "script.txt").string() + " " + args + " 2>&1";
    ProcessRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    r.status = WEXITSTATUS(pclose(p));
    return r;
}

struct Docs {
    fs::path dir = fs::temp_directory_path() / ("slots-drive-docs-" + std::to_string(::getpid()));
    Docs() { fs::remove_all(dir), fs::create_directories(dir); }
    ~Docs() { fs::remove_all(dir); }
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

TEST(DriverRun, AScriptPlaysTheGameDumpsItAndTakesAScreenshot) {
    Docs docs;
    const fs::path shot = docs.dir / "shot.png";
    // A first run: the welcome's 1000 come through the payout chain, whose end at spin 0 starts the
    // periodic minigame (seed 6 draws the wheel, which plays by itself); then one spin.
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --device-id test-device",
                               "seed 6\nnow 1767225600\nwait 3600\ntap-id welcomePicture\nwait 30000\n"
                               "dump overlay\ndump store\ntap-id spinButton\nwait 100\ndump tree\n"
                               "screenshot " +
                                   shot.string() + "\ndump store\nexit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("none\n", 0), 0u) << r.out;  // the wheel has closed
    const auto button = r.out.find("group id=spinButton");
    ASSERT_NE(button, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("image path=machines/tarkel/images/buttons/spin.png", button), std::string::npos)
        << r.out;
    // The credits before the spin (the welcome's 1000 and the wheel's prize paid), then the bet taken.
    const auto at = r.out.find("\"credits\": ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const long before = std::stol(r.out.substr(at + 11));
    EXPECT_GT(before, 2000);
    std::string shown = std::to_string(before - 5);
    for (int k = static_cast<int>(shown.size()) - 3; k > 0; k -= 3) shown.insert(static_cast<size_t>(k), ",");
    EXPECT_NE(r.out.find("text id=creditsText text=\"" + shown + "\""), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(r.out.find("\"deviceID\": \"test-device\""), std::string::npos);
    EXPECT_NE(r.out.find("\"bonusTimer\": 1767236400"), std::string::npos);
    ASSERT_TRUE(fs::is_regular_file(shot));
    EXPECT_GT(fs::file_size(shot), 10000u);  // a real picture of the canvas, not an empty file
    std::ifstream saved(docs.dir / "gamestore.json");
    const auto store = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_TRUE(store.is_object());
    EXPECT_EQ(store["timesplayed"], 1);
}

TEST(DriverRun, ABadLineStopsTheRunNamingIt) {
    Docs docs;
    const ProcessRun r = slots("--documents " + docs.dir.string(), "wait 100\ntap 10\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("script line 2: 'tap' takes 2 numbers"), std::string::npos) << r.out;
    const ProcessRun bad = slots("--documents " + docs.dir.string() + " --platform windows", "wait 1\n");
    EXPECT_EQ(bad.status, 2);
}

// The program as a newcomer meets it: options, files and places that are not what it expects.
// "{dir}" in the arguments is the case's own folder, holding script.txt and settings.json when given.
struct ProgramCase {
    const char* name;
    const char* env;       // before the program, e.g. "env -u DISPLAY"
    const char* args;      // after --documents {dir}/docs
    const char* script;    // written to {dir}/script.txt unless empty
    const char* settings;  // written to {dir}/settings.json unless empty
    int status;
    const char* out;  // found on standard output ("" for anything)
    const char* err;  // found on standard error ("" for anything)
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramRuns : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramRuns, StopCleanlyWithAClearMessage) {
    const ProgramCase& c = GetParam();
    const TempDir dir("slots-program");
    if (*c.script) std::ofstream(dir.dir / "script.txt") << c.script;
    if (*c.settings) std::ofstream(dir.dir / "settings.json") << c.settings;
    // A hang is a failure too: the time-out stops it long before the suite's own.
    const std::string cmd = std::string(c.env) + " timeout 120 " + SLOTS_BINARY + " --documents " +
                            (dir.dir / "docs").string() + " " + replaced(c.args, "{dir}", dir.dir.string()) +
                            " >" + (dir.dir / "out").string() + " 2>" + (dir.dir / "err").string();
    const int status = std::system(cmd.c_str());
    const std::string out = readAll(dir.dir / "out"), err = readAll(dir.dir / "err");
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out << err;
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    // The platform stand-ins write to the game log, never to the standard error of a run.
    for (const char* note : {"install reported", "idleTimer off", "statusBar hidden"})
        EXPECT_EQ(err.find(note), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Newcomer, ProgramRuns,
    ::testing::Values(ProgramCase{"HelpDescribesOptionsCommandsAndSaves", "", "--help", "", "", 0,
                                  "--documents DIR      where the game keeps its saves", ""},
                      ProgramCase{"HelpListsTheDriverCommands", "", "--help", "", "", 0,
                                  "tap-id ID            tap the middle of the visible object", ""},
                      ProgramCase{"HelpSaysWhereTheRecordIs", "", "-h", "", "", 0, "gamestore.json", ""},
                      ProgramCase{"Version", "", "--version", "", "", 0, "slots 1.0.0\n", ""},
                      ProgramCase{"ScriptIsAFolder", "", "--headless --script {dir}", "", "", 2, "",
                                  "is a folder, not a file"},
                      ProgramCase{"SettingsAreNotJson", "", "--headless --settings {dir}/settings.json", "",
                                  "{\n  \"machineName\": \"tarkel\",\n}\n", 2, "",
                                  "settings.json is not valid JSON: line 3, column 1: syntax error"},
                      ProgramCase{"SettingsAreAFolder", "", "--headless --settings {dir}", "", "", 2, "",
                                  "is a folder, not a file"},
                      ProgramCase{"ScreenshotToAFullDevice", "", "--headless --script {dir}/script.txt",
                                  "wait 100\nscreenshot /dev/full\n", "", 2, "",
                                  "script line 2: could not write the screenshot /dev/full"},
                      ProgramCase{"WaitOfElevenDaysInTheGame", "", "--headless --script {dir}/script.txt",
                                  "wait 3500\ntap-id spinButton\nwait 1e9\n", "", 2, "",
                                  "script line 3: 'wait' covers at most 86400000 ms"},
                      ProgramCase{"NowFarInTheFuture", "", "--headless --script {dir}/script.txt",
                                  "now 1e300\nwait 100\n", "", 2, "",
                                  "script line 1: 'now' takes whole seconds"},
                      ProgramCase{"StandInNotesGoToTheGameLog", "", "--headless --script {dir}/script.txt",
                                  "wait 3500\ndump log\n", "", 0, "idleTimer off\n", ""},
                      // An output of 540 x 1170 (9:19.5) keeps 280 canvas units below the canvas.
                      ProgramCase{"AHeadlessRunNamingATallOutputHasItsBand", "",
                                  "--headless --window 540x1170 --script {dir}/script.txt", "wait 100\ndump tree\n",
                                  "", 0, "rect id=band rect=0,1280,720x280 alpha=0%\n", ""},
                      ProgramCase{"WindowSizeWithoutAHeight", "", "--window 720", "", "", 2, "",
                                  "--window takes a width and a height, e.g. 540x1170"},
                      ProgramCase{"WindowSizeTooSmall", "", "--window 50x90", "", "", 2, "",
                                  "--window takes a width and a height"},
                      ProgramCase{"WindowSizeOfThreeNumbers", "", "--headless --window 720x1380x2", "", "", 2, "",
                                  "--window takes a width and a height"},
                      ProgramCase{"WindowSizeNotANumber", "", "--window -720x1380", "", "", 2, "",
                                  "--window takes a width and a height"},
                      // SDL would fall back to drawing nowhere and the game would wait for ever.
                      ProgramCase{"WindowWithNoDisplay",
                                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "", "", "", 1, "",
                                  "slots: no display: use --headless, or run under a display server"}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings nest a few levels; a file nested far deeper (a generator gone wrong, or a hostile file) is
// refused at start-up with the game's message, never copied until the stack runs out. A real file.
struct NestedSettings {
    const char* name;
    int depth;   // lists within lists under one key
    int status;  // of the run
    const char* err;
};

class SettingsNesting : public ::testing::TestWithParam<NestedSettings> {};

TEST_P(SettingsNesting, IsBoundedAsTheStoreIs) {
    const NestedSettings& c = GetParam();
    const TempDir dir("slots-nested");
    std::ofstream(dir.dir / "settings.json")
        << "{\"machineName\": \"tarkel\", \"extra\": " << std::string(static_cast<size_t>(c.depth), '[')
        << std::string(static_cast<size_t>(c.depth), ']') << "}";
    const std::string cmd = std::string("timeout 120 ") + SLOTS_BINARY + " --headless --documents " +
                            (dir.dir / "docs").string() + " --settings " + (dir.dir / "settings.json").string() +
                            " 2>" + (dir.dir / "err").string();
    const int status = std::system(cmd.c_str());
    const std::string err = readAll(dir.dir / "err");
    EXPECT_EQ(WEXITSTATUS(status), c.status) << err;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNesting,
    ::testing::Values(NestedSettings{"WithinTheBound", 60, 0, ""},
                      NestedSettings{"OneLevelTooDeep", 64, 2, "is nested deeper than 64 levels"},
                      NestedSettings{"AHundredThousandDeep", 100000, 2,
                                     "settings.json is nested deeper than 64 levels of lists and records"}),
    [](const auto& info) { return std::string(info.param.name); });

// The debug console's Reset, then OK: the game exits, so the run ends there. The lines after it (a
// spin) are not played on the emptied record, which stays empty for the next launch.
TEST(DriverRun, TheConsolesResetEndsTheRun) {
    Docs docs;
    const TempDir dir("slots-reset");
    std::ofstream(dir.dir / "debug.json") << "{\"isDebug\": true}";
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --settings " + (dir.dir / "debug.json").string(),
                               "seed 6\nnow 1767225600\nwait 3600\ntap-id welcomePicture\nwait 30000\n"
                               "tap-id menuButton\nwait 600\ntap-id menu_showDebug\nwait 600\n"
                               "tap-id resetStore\nalert 1\ntap-id spinButton\nwait 4000\ndump store\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("script line 11: the game exited; the lines after it are not played"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("\"credits\""), std::string::npos) << r.out;  // no dump: the run was over
    EXPECT_EQ(readAll(docs.dir / "gamestore.json"), "{}");
}

namespace {
// A server on loopback that takes connections and never answers: the kernel completes the handshake
// from its backlog, so a request goes out and waits for a reply that never comes.
struct SilentServer {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 64) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// A server on loopback that answers every request of the game at once (an empty record).
struct AnsweringServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    AnsweringServer() {
        auto answer = [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); };
        server.Get(".*", answer);
        server.Post(".*", answer);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AnsweringServer() {
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}
}  // namespace

// A minute of virtual time against a server that never answers, twelve times the requests' own
// time-out: virtual time does not wait for it, so the score sent from the leaderboards button is still
// in flight when the script dumps it, and the end of the run (a bounded wait) names it. (The whole
// run's time is in the README's driver section.)
TEST(DriverRun, VirtualTimeNeverWaitsForAServerThatDoesNotAnswer) {
    Docs docs;
    SilentServer silent;
    ASSERT_NE(silent.port, 0);
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --device-id silent --server " + silent.url(),
                               "seed 6\nnow 1767225600\nwait 3600\ntap-id welcomePicture\nwait 30000\n"
                               "tap-id leaderboardsButton\nwait 60000\ndump http\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string score = "POST " + silent.url() + "/post/slots/score/ pending";
    EXPECT_EQ(linesWith(r.out, score).size(), 2u) << r.out;  // in the dump, and named at the end
    EXPECT_NE(r.out.find("had no reply when the run ended:\n"), std::string::npos) << r.out;
    EXPECT_TRUE(linesWith(r.out, " 200").empty()) << r.out;
}

// Against a server that answers, `wait-replies` delivers every reply before the script goes on.
TEST(DriverRun, WaitRepliesDeliversWhatTheServerAnswers) {
    Docs docs;
    AnsweringServer server;
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --device-id answered --server " + server.url(),
                               "wait 100\nwait-replies\ndump http\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto sent = linesWith(r.out, server.url());
    ASSERT_FALSE(sent.empty()) << r.out;
    for (const auto& l : sent) EXPECT_EQ(l.substr(l.size() - 4), " 200") << r.out;
    EXPECT_EQ(r.out.find("no reply"), std::string::npos) << r.out;
}

// The scripted ad networks steered from a script, in whole games: each command reaches the advert
// path it names. A first run's watch-a-video offer comes at the spin after its first minute; its
// left button asks for a video (Vungle first, then AppLovin, AdMob, Chartboost).
struct AdRun {
    const char* name;
    const char* before;  // set-up before the game starts
    const char* after;   // once the offer is up
    std::vector<const char*> found, absent;
};

void PrintTo(const AdRun& c, std::ostream* os) {
    *os << c.name;
}

class DrivenAdverts : public ::testing::TestWithParam<AdRun> {};

TEST_P(DrivenAdverts, ReachTheirPath) {
    const AdRun& c = GetParam();
    Docs docs;
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --device-id adverts",
                               std::string("seed 6\nnow 1767225600\n") + c.before +
                                   "wait 3600\ntap-id welcomePicture\nwait 60000\ntap-id spinButton\nwait 8000\n"
                                   "dump overlay\n" +
                                   c.after + "dump ads\ndump log\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_NE(r.out.find("scenes.adPopup\n"), std::string::npos) << r.out;
    for (const char* f : c.found) EXPECT_NE(r.out.find(f), std::string::npos) << f << "\n" << r.out;
    for (const char* a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << a << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Ads, DrivenAdverts,
    ::testing::Values(
        // Clicked and closed: Vungle tells of both when the advert ends, and caches the next, which
        // the shop's video then shows (no longer "An advert is showing already").
        AdRun{"ClickThenClose",
              "",
              "tap 150 825\nwait 1000\ndump ads\nad click\nad close\nwait 3000\ntap-id menuButton\nwait 600\n"
              "tap-id menu_launchPowerups\nwait 600\ntap-id powerupRow1\nwait 1000\n",
              {"vungle started cached=none loads=fill late=0 showing=interstitial\n",
               "[isCompletedView] => true", "[wasCallToActionClicked] => true", "[type] => \"adEnd\""},
              {"An advert is showing already"}},
        // Closed before its end: the view was cut short, and nothing was tapped.
        AdRun{"CloseEarly",
              "",
              "tap 150 825\nwait 1000\nad close early\nwait 100\n",
              {"[isCompletedView] => false", "[wasCallToActionClicked] => false",
               "vungle started cached=interstitial loads=fill late=0 showing=none\n"},
              {}},
        // Vungle has nothing: the video falls through to AppLovin, whose closed advert is "hidden".
        AdRun{"VungleFails",
              "ad vungle fail\n",
              "tap 150 825\nwait 1000\ndump ads\nad close\nwait 100\n",
              {"Ads - Trying to show vungle video", "Ads - Trying to show applovin video",
               "applovin started cached=none loads=fill late=0 showing=interstitial\n", "[phase] => \"hidden\"",
               "vungle started cached=none loads=fail late=0 showing=none\n"},
              {}},
        // Vungle failed at start-up and fills later: it says so, and the video is its own again.
        AdRun{"VungleFillsLater",
              "ad vungle fail\n",
              "ad vungle fill\nwait 100\ntap 150 825\nwait 1000\n",
              {"[type] => \"cachedAdAvailable\"", "vungle started cached=none loads=fill late=0 showing=interstitial\n"},
              {"Ads - Trying to show applovin video"}},
        // AdMob's loads come 20 s late: the banner asked for 3 s after the start waits for its cache.
        AdRun{"LateBanner",
              "ad admob late 20000\n",
              "",
              {"Ads - banner not cached trying again in 1.5 seconds", "Ads - Banner cached lets show it",
               "admob started cached=banner,interstitial,rewardedVideo loads=fill late=20000 showing=none banner=up"},
              {}}),
    [](const auto& info) { return std::string(info.param.name); });
