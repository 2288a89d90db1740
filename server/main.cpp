// slots-server: the reference game server.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "server/GameServer.h"

namespace {

// Turns the command line and two environment variables into server options, then runs one game
// server until it stops. Parsing comes first, and a problem found there ends the process with
// status 2 before any server exists. The stop signals are then blocked, ahead of the threads that
// must inherit that mask, and the descriptor limit is raised. After that the server is built,
// bound and run, while a second thread waits for SIGINT or SIGTERM and asks it to stop. A failure
// to load, build or bind gives status 1, a normal stop 0.
constexpr const char* kUsage =
    "usage: slots-server --port PORT --db FILE [--config FILE] [--host ADDR]\n"
    "                    [--threads N] [--requests-per-minute N] [--submissions-per-minute N] "
    "[--log-requests]\n"
    "                    [--analytics-app-key KEY]... [--analytics-salt-file FILE]\n"
    "                    [--admin-token-file FILE] [--web DIR]\n"
    "                    [--header-timeout S] [--body-timeout S] [--idle-timeout S]\n"
    "                    [--max-connections N] [--max-connections-per-address N]\n"
    "\n"
    "  --port PORT                 the port to listen on (0: any free one; the chosen one is printed)\n"
    "  --db FILE                   the SQLite database of the players' records (made when missing)\n"
    "  --config FILE               the machine configurations, a JSON object keyed by app segment\n"
    "                              (\"*\": every other app); with it, only the apps it names are served\n"
    "  --host ADDR                 the address to listen on (default 127.0.0.1; 0.0.0.0 for every one)\n"
    "  --threads N                 the threads that serve every connection (default: one per core)\n"
    "  --requests-per-minute N     per client address, all paths (default 600; 0: no limit)\n"
    "  --submissions-per-minute N  per client address, score submissions (default 60; 0: no limit)\n"
    "  --log-requests              one line per request on stderr\n"
    "  --analytics-app-key KEY     an app key the analytics paths /i and /i/bulk accept (repeatable;\n"
    "                              without it they accept any)\n"
    "  --analytics-salt-file FILE  with it, /i and /i/bulk need Countly's checksum256 made with this\n"
    "                              salt, the file's first line (or the environment's\n"
    "                              SLOTS_ANALYTICS_SALT)\n"
    "  --admin-token-file FILE     the operator's token for /admin/analytics, the file's first line\n"
    "                              (or the environment's SLOTS_ADMIN_TOKEN; 16 characters or more;\n"
    "                              never on the command line, where every user of the machine sees it)\n"
    "  --web DIR                   also serve the built web game in DIR (every other GET path), from\n"
    "                              memory, with its precompressed .br and .gz forms where the browser\n"
    "                              takes them\n"
    "  --header-timeout S          seconds for a request's line and headers (default 10)\n"
    "  --body-timeout S            seconds for its body, plus one per 64 KiB it declares (default 10)\n"
    "  --idle-timeout S            seconds a keep-alive connection may wait for its next request\n"
    "                              (default 5)\n"
    "  --max-connections N         open connections in all (default 4096)\n"
    "  --max-connections-per-address N\n"
    "                              open connections from one client address (default 256; behind a\n"
    "                              proxy every client has the proxy's address); past either cap idle\n"
    "                              connections are closed first, then newcomers get a 503\n";

// Never returns, so number() and seconds() can end in a call to it without a return value. The
// problem is printed ahead of the long help text, all on stderr, and status 2 tells a bad command
// line from a start-up failure, which gives 1.
[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "slots-server: " << problem << "\n" << kUsage;
    std::exit(2);
}

// A secret's file: its first line, without a trailing CR. Secrets are never taken on the command
// line, where every user of the machine can read them.
std::string firstLineOf(const std::string& option, const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // A missing file and one with no bytes at all both end here, since getline fails on each. A
    // file whose first line is blank passes and gives an empty string, which main treats as if the
    // option had not been given.
    if (!in || !std::getline(in, line)) usage(option + ": cannot read the file");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Parses a whole decimal number and checks it against min and max, both included. The bounds are
// what make the callers' narrowing casts to int and size_t lossless.
int64_t number(const std::string& option, const char* text, int64_t min, int64_t max) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        // used is how many characters stoll consumed, so trailing text is refused: "80x" gives 2
        // against a length of 3. Empty text and values too big for a long long throw instead; the
        // catch swallows that, and all failures reach the one message below.
        if (used == std::string(text).size() && v >= min && v <= max) return v;
    } catch (const std::exception&) {
    }
    usage(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
}

double seconds(const std::string& option, const char* text) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        // The range test also turns away what stod accepts but a timeout cannot use: "inf" is
        // above 3600, and "nan" fails every comparison. Fractions such as "0.5" are fine.
        if (used == std::string(text).size() && v >= 0.05 && v <= 3600) return v;
    } catch (const std::exception&) {
    }
    usage(option + " needs a number of seconds from 0.05 to 3600");
}

// Every open connection is a descriptor: the soft limit (often 1,024) is raised to what the caps
// may need, within the hard one.
void allowDescriptors(size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // The 64 leaves room for descriptors that are not client connections. With the default cap of
    // 4096 the wish is 4160; under a hard limit of 2048 it becomes 2048.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(connections) + 64);
    // The limit is only ever raised, so a higher soft limit set by the environment stays. A
    // refused setrlimit is not reported, and start-up goes on with the old limit.
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, config, host = "127.0.0.1";
    // Marks the option as not given; 0 cannot do that, because it asks for any free port.
    int port = -1;
    slots_server::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the current option and moves i past it, so the loop does not
        // read the value as an option. It must be called once per option that has a value.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--port")
            port = static_cast<int>(number(a, value(), 0, 65535));
        else if (a == "--db")
            db = value();
        else if (a == "--config")
            config = value();
        else if (a == "--host")
            host = value();
        else if (a == "--threads")
            options.threads = static_cast<size_t>(number(a, value(), 1, 1024));
        else if (a == "--header-timeout")
            options.headerSeconds = seconds(a, value());
        else if (a == "--body-timeout")
            options.bodySeconds = seconds(a, value());
        else if (a == "--idle-timeout")
            options.idleSeconds = seconds(a, value());
        else if (a == "--max-connections")
            options.maxConnections = static_cast<size_t>(number(a, value(), 1, 1'000'000));
        else if (a == "--max-connections-per-address")
            options.maxConnectionsPerAddress = static_cast<size_t>(number(a, value(), 1, 1'000'000));
        else if (a == "--requests-per-minute")
            options.requestsPerMinute = number(a, value(), 0, 100'000'000);
        else if (a == "--submissions-per-minute")
            options.submissionsPerMinute = number(a, value(), 0, 100'000'000);
        else if (a == "--log-requests")
            options.logRequests = true;
        else if (a == "--analytics-app-key")
            options.analyticsAppKeys.insert(value());
        else if (a == "--analytics-salt-file")
            options.analyticsSalt = firstLineOf(a, value());
        else if (a == "--admin-token-file")
            options.adminToken = firstLineOf(a, value());
        else if (a == "--web")
            options.webRoot = value();
        else if (a == "--help" || a == "-h") {
            // Answers at once on stdout with status 0, so --port and --db are not required here; a
            // bad option placed earlier has already ended the process.
            std::cout << kUsage;
            return 0;
        } else
            usage("unknown option " + a);
    }
    // A token read from the file wins over the environment. The assignment copies the text, which
    // has to happen before unsetenv, as the pointer from getenv may not outlive the variable.
    if (const char* token = std::getenv("SLOTS_ADMIN_TOKEN"); token && options.adminToken.empty())
        options.adminToken = token;
    unsetenv("SLOTS_ADMIN_TOKEN");  // not passed on to anything this process starts
    if (const char* salt = std::getenv("SLOTS_ANALYTICS_SALT"); salt && options.analyticsSalt.empty())
        options.analyticsSalt = salt;
    unsetenv("SLOTS_ANALYTICS_SALT");
    // An empty token passes, since the option is optional; only one that was given is measured, in
    // bytes.
    if (!options.adminToken.empty() && options.adminToken.size() < slots_server::kMinAdminTokenBytes)
        usage("the admin token needs 16 characters or more");
    if (port < 0) usage("--port is needed");
    if (db.empty()) usage("--db is needed");

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the server cleanly;
    // a signal handler may not call into the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it must be set before the server or the stopper creates
    // any. Otherwise a signal could reach a thread that has it unblocked and kill the process, and
    // sigwait needs its signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);

    allowDescriptors(options.maxConnections);
    try {
        auto configs =
            config.empty() ? slots_server::MachineConfigs() : slots_server::MachineConfigs::fromFile(config);
        slots_server::GameServer server(db, std::move(configs), options);
        // Overwrites the token in main's own options. It has to follow the constructor, which
        // would otherwise be handed zeros.
        std::fill(options.adminToken.begin(), options.adminToken.end(), '\0');
        const int bound = server.bind(host, port);
        if (bound < 0) {
            std::cerr << "slots-server: cannot listen on " << host << ":" << port << "\n";
            return 1;
        }
        // Joined before the server goes: a stop still returning from its last step must not outlive it.
        std::atomic<bool> signalled{false};
        // The thread uses server and signalled by reference, while the signal set is copied. It
        // sets signalled before calling stop, so when run returns because of that stop, main
        // already sees true and sends no second signal.
        std::thread stopper([&server, &signalled, stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            signalled = true;
            server.stop();
        });
        // Prints the bound port, which differs from the requested one when that was 0. endl
        // flushes, so a program reading through a pipe learns the port before run blocks.
        std::cout << "slots-server listening on http://" << host << ":" << bound << std::endl;
        server.run();
        // When run returns without a signal, the stopper is still in sigwait and join would wait
        // for ever. The SIGTERM goes to that thread alone, which then calls stop on a server whose
        // run has already ended.
        if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);  // wakes its wait
        stopper.join();
        std::cout << "slots-server stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "slots-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
