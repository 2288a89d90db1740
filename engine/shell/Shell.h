#pragma once
#include <memory>
#include <string>

#include "engine/runtime/Driver.h"
#include "engine/runtime/Runtime.h"

namespace engine {

struct ShellOptions {
    bool headless = false;
    std::string script;      // headless: the driver script ("-" reads standard input)
    std::string resources;   // the read-only bundle
    std::string documents;   // the writable documents folder (created when missing)
    std::string platform;    // "android" or "ios"; empty keeps the desktop default (android)
    std::string deviceId;    // overrides the device identifier
    bool simulator = false;  // report running in the desktop simulator
    std::string appName = "Slots";
    std::string appVersion = "1.0";
    uint64_t seed = 0;  // 0: seeded from the wall clock by the game
    LogSink log;        // where the platform services write their notes; empty: standard error
    // The window's size in the screen's points (0: the default); headless, the output's, for its band.
    int windowWidth = 0, windowHeight = 0;
};

// Said when no window can be shown: SDL found no display and fell back to drawing nowhere.
inline constexpr const char* kNoDisplay = "no display: use --headless, or run under a display server";

// The desktop program's frame around the game: it picks the backends once (window, sound and network
// for a windowed run; offscreen drawing, recorded sound and the same network for a headless one),
// owns the runtime, and runs either the window's event loop or the driver's script.
class Shell {
  public:
    // Null, with `error` set, when the options cannot work (no window can open, folders unusable).
    static std::unique_ptr<Shell> create(const ShellOptions& options, std::string& error);
    virtual ~Shell() = default;

    virtual Runtime& runtime() = 0;
    virtual Driver* driver() = 0;  // headless only: where the game adds its dumps
    virtual int run() = 0;         // until the game exits or the script ends; the exit status
    virtual bool screenshot(const std::string& path) = 0;  // the canvas as it is now, to a PNG
};

}  // namespace engine
