#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine {

// Plays a game from a script, one command a line, on the runtime's virtual clock:
//   seed N | now EPOCH | wait MS | tap X Y | tap-id ID | drag X1 Y1 X2 Y2 MS | key NAME | type TEXT
//   suspend | resume | exit | alert N | dump WHAT | screenshot FILE
// '#' starts a comment, except in `type`, which types the rest of its line as it stands into the
// text field that has the keyboard. A bad command or argument stops the run with a message naming the line
// (cut to its first 80 bytes). `wait` and `drag` cover at most a day of virtual time each; `now` takes whole
// seconds from 1970 to the end of 9999; `seed` any 64-bit whole number.
class Driver {
  public:
    using Dump = std::function<void(std::ostream&)>;

    Driver(Runtime& rt, std::ostream& out);
    void addDump(const std::string& what, Dump fn);  // "store", "toasts", "log", "sounds", "http", ...
    void setScreenshot(std::function<bool(const std::string& path)> fn) { screenshot_ = std::move(fn); }
    // Presses button n (from 1) of the open native alert; false when none is open or n is out of range.
    void setAlertAnswer(std::function<bool(int button)> fn) { alert_ = std::move(fn); }
    // The game starts when the first command that is not `seed` or `now` comes (or when the script
    // ends), so that those two set up the run the game starts into. `start` gets the seed given.
    void setStart(std::function<void(std::optional<uint64_t> seed)> fn) { start_ = std::move(fn); }
    void ensureStarted();
    // Runs before every `wait` with its length, and before each of its frames with what is left of it
    // (the headless shell lets network replies arrive, also those to requests a reply sent).
    void setBeforeWait(std::function<void(double ms)> fn) { beforeWait_ = std::move(fn); }

    int run(std::istream& script, std::ostream& err);           // 0 when every line ran, 2 otherwise
    bool runLine(const std::string& line, std::string& error);  // one command; false with a reason
    bool exited() const { return exited_; }

    static void dumpTree(Group& root, std::ostream& out);  // one line per visible object
    // Script text as an error message shows it: at most kShownBytes bytes, then "…".
    static constexpr size_t kShownBytes = 80;
    static std::string shown(const std::string& text);

  private:
    Runtime& rt_;
    std::ostream& out_;
    std::map<std::string, Dump> dumps_;
    std::function<bool(const std::string&)> screenshot_;
    std::function<bool(int)> alert_;
    std::function<void(double)> beforeWait_;
    std::function<void(std::optional<uint64_t>)> start_;
    std::optional<uint64_t> seed_;
    bool started_ = false;
    bool exited_ = false;
};

}  // namespace engine
