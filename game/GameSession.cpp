#include "game/GameSession.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>

#include "engine/platform/CrashGuard.h"
#include "game/AllScreens.h"
#include "game/Startup.h"
#include "utilities/DebugScreenshot.h"

namespace slots {

namespace {

namespace fs = std::filesystem;

// A settings file as JSON. A missing file is nothing (the bundle's may be left out); a file that
// cannot be read or is not a JSON object is an error that names the file and the place.
std::optional<nlohmann::ordered_json> readSettingsFile(const std::string& path, bool required,
                                                       std::string& error) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        if (required) error = "the settings file " + path + " does not exist";
        return std::nullopt;
    }
    if (fs::is_directory(path, ec)) {
        error = "the settings file " + path + " is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        error = "cannot read the settings file " + path;
        return std::nullopt;
    }
    std::string why;
    auto j = Settings::parse(text, why);
    if (!j) error = "the settings file " + path + " is " + why;
    return j;
}

}  // namespace

void GameSession::LogRoute::line(const std::string& text) {
    if (to)
        to->line(text);
    else if (early.size() < 1000)
        early.push_back(text);
}

GameSession::~GameSession() {
    // The screens hold the app, so they go before it; the app writes its last saves through the
    // runtime, so it goes before the shell.
    if (shell_) shell_->runtime().scenes().closeAll();
    route_.to = nullptr;  // the app's log goes first
    app_.reset();
}

std::unique_ptr<GameSession> GameSession::start(LaunchOptions o, std::string& error, int& status) {
    // Settings are read before any window opens, so a broken file stops the program at once.
    std::optional<nlohmann::ordered_json> bundleSettings, givenSettings;
    bundleSettings = readSettingsFile(o.shell.resources + "/settings.json", false, error);
    if (error.empty() && !o.settingsFile.empty()) givenSettings = readSettingsFile(o.settingsFile, true, error);
    if (!error.empty()) {
        status = 2;
        return nullptr;
    }

    std::unique_ptr<GameSession> s(new GameSession);
    LogRoute* route = &s->route_;
    o.shell.log = [route](const std::string& line) { route->line(line); };
    s->shell_ = engine::Shell::create(o.shell, error);
    if (!s->shell_) {
        status = 1;
        return nullptr;
    }
    engine::Shell* sh = s->shell_.get();
    engine::Runtime& rt = sh->runtime();
    // From here on a crash leaves its record in the documents folder, for the next launch to send.
    if (auto crashFile = rt.files().documentPath(engine::kCrashFile)) engine::CrashGuard::install(*crashFile);
    // A windowed run writes the game log to a file in the documents folder, rewritten each launch; a
    // headless run keeps it for `dump log` only.
    const bool headless = o.shell.headless;
    if (!headless)
        if (auto path = rt.files().documentPath("slots.log")) {
            s->logFile_.open(*path, std::ios::trunc);
            s->logFile_ << std::unitbuf;  // every line on disk at once: a killed game keeps its last words
        }
    s->app_ = std::make_unique<App>(rt);
    App& app = *s->app_;
    route->to = &app.log;
    app.launchArgs = std::move(o.args);
    if (bundleSettings) app.settings = Settings::fromJson(*bundleSettings);
    if (givenSettings) app.settings.overrideFrom(*givenSettings);
    if (!o.server.empty()) app.settings.gameServerUrl = o.server;
    if (!o.analytics.empty()) app.settings.analyticsUrl = o.analytics;
    if (!headless && s->logFile_.is_open())
        app.log.setEcho(&s->logFile_);
    else if (!headless)
        app.log.setEcho(&std::clog);  // no log file can be made: the terminal is the next best place
    else
        app.log.setEcho(nullptr);
    for (auto& line : route->early) app.log.line(line);
    route->early.clear();

    registerAllScreens(rt.scenes(), app);

    // The developer's screenshot key saves captures into the documents folder.
    installScreenshotKey(
        rt, [&app] { return app.isDebug; },
        [sh, &rt]() -> std::optional<std::string> {
            auto path =
                rt.files().documentPath("screenshot-" + std::to_string(rt.wallClock().now()) + ".png");
            if (!path || !sh->screenshot(path->string())) return std::nullopt;
            return path->string();
        });

    ServiceFactory& services = s->services_;
    if (engine::Driver* d = sh->driver()) {
        d->setStart([&app, &services](std::optional<uint64_t> seed) {
            app.fixedSeed = seed;
            runStartup(app, services);
        });
        d->addDump("store", [&app](std::ostream& out) { out << app.storeTable.json().dump(2) << "\n"; });
        d->addDump("log", [&app](std::ostream& out) {
            for (auto& l : app.log.lines()) out << l << "\n";
        });
        // A developer's deliberate crash, to try the crash record (debug builds' driver only).
        if (app.settings.isDebug) d->addDump("crash", [](std::ostream&) { std::raise(SIGSEGV); });
    } else {
        app.fixedSeed = o.seed;
        runStartup(app, services);
    }
    return s;
}

}  // namespace slots
