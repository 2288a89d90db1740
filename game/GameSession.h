#pragma once
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/shell/Shell.h"
#include "game/ServiceFactory.h"

namespace slots {

// What a launch is given: the shell's options, the build settings file read over the bundle's
// settings.json (none: the bundle's alone), the servers' addresses when given, and the launch's
// arguments as the game reports them.
struct LaunchOptions {
    engine::ShellOptions shell;
    std::string settingsFile;
    std::string server, analytics;
    std::vector<std::string> args;
    // A window's (or a page's) game seeded as a driven run's is: the same draws, spin for spin.
    std::optional<uint64_t> seed;
};

// One run of the game: the shell, the app and what is wired between them (every screen registered,
// the modules' forms picked, start-up run or, in a driven run, waiting for the script's first game
// command). It lives on the heap, so a browser's main loop, which outlives the function that started
// it, finds it whole.
class GameSession {
  public:
    // Null when the launch cannot go on, with `error` said and `status` the program's exit status:
    // 2 for broken settings, 1 for a shell that cannot start.
    static std::unique_ptr<GameSession> start(LaunchOptions options, std::string& error, int& status);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Shell& shell() { return *shell_; }
    App& app() { return *app_; }
    int run() { return shell_->run(); }  // until the game exits or the script ends

  private:
    GameSession() = default;

    // The platform stand-ins' notes go into the game log (`dump log`, the log file), not onto every
    // run's standard error. Notes written before the game log exists wait; after it is gone they drop.
    struct LogRoute {
        GameLog* to = nullptr;
        std::vector<std::string> early;
        void line(const std::string& text);
    };

    LogRoute route_;
    std::unique_ptr<engine::Shell> shell_;
    std::ofstream logFile_;
    std::unique_ptr<App> app_;
    ServiceFactory services_;
};

}  // namespace slots
