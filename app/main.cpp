// The desktop program: reads the options, picks the shell (window or headless driver), loads the
// build settings and starts the game in its documented order.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Screens.h"
#include "app/Startup.h"
#include "engine/shell/Shell.h"
#include "machine/CoreScene.h"
#include "scenes/Popups.h"
#include "utilities/DebugScreenshot.h"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: slots [--headless [--script FILE]] [--documents DIR] [--resources DIR] [--platform android|ios]\n"
    "             [--simulator] [--device-id ID] [--server URL] [--analytics URL] [--settings FILE]\n";

// An empty variable counts as unset, so XDG_DATA_HOME="" falls through to HOME. With neither set,
// the relative folder name resolves against the directory the program was started from.
std::string defaultDocuments() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/slots";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/slots";
    return "slots-documents";
}

std::string defaultResources(const char* argv0) {
    // Next to the program when installed; the source tree's bundle when run from a build folder.
    std::error_code ec;
    // Filesystem errors land in ec instead of being thrown, so a path that cannot be resolved does
    // not end the program here.
    const fs::path beside = fs::weakly_canonical(fs::path(argv0), ec).parent_path() / "resources";
    if (fs::is_directory(beside, ec)) return beside.string();
    return SLOTS_RESOURCES_DIR;
}

// A missing file and malformed JSON both come back as nothing: the last argument turns parse
// exceptions off, and a failed parse yields a discarded value instead. Callers decide whether that
// is fatal.
std::optional<nlohmann::ordered_json> readJsonFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    auto j = nlohmann::ordered_json::parse(in, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace

int main(int argc, char** argv) {
    engine::ShellOptions o;
    o.resources = defaultResources(argv[0]);
    o.documents = defaultDocuments();
    // Empty means "not given" for all three. The environment is read before the options, so
    // --server and --analytics replace what it supplied.
    std::string settingsFile, server, analytics;
    if (const char* e = std::getenv("SLOTS_SERVER_URL")) server = e;
    if (const char* e = std::getenv("SLOTS_ANALYTICS_URL")) analytics = e;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument whatever it looks like and moves i past it. "--script
        // --headless" therefore makes "--headless" the script's name and leaves headless mode off,
        // which the check after the loop then rejects.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::cerr << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            out = args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--script")
            value(o.script);
        else if (a == "--documents")
            value(o.documents);
        else if (a == "--resources")
            value(o.resources);
        else if (a == "--platform") {
            value(o.platform);
            if (o.platform != "android" && o.platform != "ios") {
                std::cerr << "--platform must be android or ios\n";
                return 2;
            }
        } else if (a == "--simulator")
            o.simulator = true;
        else if (a == "--device-id")
            value(o.deviceId);
        else if (a == "--server")
            value(server);
        else if (a == "--analytics")
            value(analytics);
        else if (a == "--settings")
            value(settingsFile);
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Checked once all options are read, so --script may come before --headless.
    if (!o.script.empty() && !o.headless) {
        std::cerr << "--script needs --headless\n";
        return 2;
    }

    std::string error;
    auto shell = engine::Shell::create(o, error);
    if (!shell) {
        std::cerr << "slots: " << error << "\n";
        return 1;
    }
    engine::Runtime& rt = shell->runtime();
    // App works through the shell's runtime, so the shell is declared first and outlives it.
    slots::App app(rt);
    app.launchArgs = args;
    // Later sources win: the bundled file, then --settings, then the environment or option URLs.
    // An unreadable bundled file just leaves the defaults, while an unreadable file named by the
    // user ends the program with code 2.
    if (auto j = readJsonFile(o.resources + "/settings.json")) app.settings = slots::Settings::fromJson(*j);
    if (!settingsFile.empty()) {
        auto j = readJsonFile(settingsFile);
        if (!j) {
            std::cerr << "slots: cannot read the settings file " << settingsFile << "\n";
            return 2;
        }
        app.settings.overrideFrom(*j);
    }
    if (!server.empty()) app.settings.gameServerUrl = server;
    if (!analytics.empty()) app.settings.analyticsUrl = analytics;
    if (o.headless)
        app.log.setEcho(nullptr);
    else
        app.log.setEcho(&std::clog);

    // Registration has to precede runStartup, which goes to the core scene and settles it before
    // returning.
    rt.scenes().registerScene(slots::screens::kCore,
                              [&app] { return std::make_unique<slots::CoreScene>(app); });
    slots::registerPopups(rt.scenes(), app);

    // The developer's screenshot key saves captures into the documents folder on the desktop.
    engine::Shell* sh = shell.get();
    slots::installScreenshotKey(
        rt, [&app] { return app.isDebug; },
        [sh, &rt]() -> std::optional<std::string> {
            // The wall clock's reading goes into the name, so captures taken at different readings
            // get separate files.
            auto path =
                rt.files().documentPath("screenshot-" + std::to_string(rt.wallClock().now()) + ".png");
            if (!path || !sh->screenshot(path->string())) return std::nullopt;
            return path->string();
        });

    slots::ServiceFactory services;
    if (engine::Driver* d = shell->driver()) {
        // With a driver, start-up waits for this callback, because the seed must be in fixedSeed
        // before runStartup seeds the random generator; without one the clock is used. The
        // callback holds app and services by reference, so both must stay in scope until run()
        // returns.
        d->setStart([&](std::optional<uint64_t> seed) {
            app.fixedSeed = seed;
            slots::runStartup(app, services);
        });
        d->addDump("store", [&app](std::ostream& out) { out << app.storeTable.json().dump(2) << "\n"; });
        d->addDump("log", [&app](std::ostream& out) {
            for (auto& l : app.log.lines()) out << l << "\n";
        });
    } else {
        slots::runStartup(app, services);
    }
    return shell->run();
}
