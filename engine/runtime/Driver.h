#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"

namespace engine {

// Plays a game from a script, one command a line, on the runtime's virtual clock:
//   seed N | now EPOCH | wait MS | wait-replies [MS] | tap X Y | tap-id ID | hold-id ID MS
//   drag X1 Y1 X2 Y2 MS
//   key NAME | type TEXT | suspend | resume | exit | alert N | dump WHAT | screenshot FILE
//   ad NETWORK fill|fail|late MS | ad close [early] | ad click
// '#' starts a comment, except in `type`, which types the rest of its line as it stands into the
// text field that has the keyboard. A bad command or argument stops the run with a message naming the line
// (cut to its first 80 bytes). `wait`, `hold-id` and `drag` cover at most a day of virtual time each; `now` takes whole
// seconds from 1970 to the end of 9999; `seed` any 64-bit whole number.
//
// Virtual time never waits for the network: a reply that has come in (in real time) is delivered at
// the next frame, so where a script needs a reply it says so with `wait-replies`, which waits in real
// time (bounded) for every request in flight, and the requests their replies send, with virtual time
// standing still. The end of the run does the same for a few seconds, and names what stayed unanswered.
// The run ends when the script does or when the game exits (the `exit` command, or the game itself).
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

    int run(std::istream& script, std::ostream& err);           // 0 when every line ran, 2 otherwise
    bool runLine(const std::string& line, std::string& error);  // one command; false with a reason
    bool exited() const { return exited_ || rt_.exitRequested(); }  // by `exit` or by the game
    // Delivers replies as they come in, for at most `budgetMs` of real time, until no request is in
    // flight; virtual time stands still. What is still in flight after it.
    size_t awaitReplies(double budgetMs);
    // The end of a run: the requests in flight get kEndOfRunMs to answer; those that do not are named
    // on `err`.
    void finish(std::ostream& err);

    static constexpr double kRepliesMs = 15000;    // `wait-replies` without a time: past every time-out
    static constexpr double kMaxRepliesMs = 600000;  // what one `wait-replies` may ask for
    static constexpr double kEndOfRunMs = 3000;

    static void dumpTree(Group& root, std::ostream& out);  // one line per visible object
    // Script text as an error message shows it: at most kShownBytes bytes, then "…".
    static constexpr size_t kShownBytes = 80;
    static std::string shown(const std::string& text);

  private:
    bool adCommand(const std::vector<std::string>& words, std::string& error);

    Runtime& rt_;
    std::ostream& out_;
    std::map<std::string, Dump> dumps_;
    std::function<bool(const std::string&)> screenshot_;
    std::function<bool(int)> alert_;
    std::function<void(std::optional<uint64_t>)> start_;
    std::optional<uint64_t> seed_;
    bool started_ = false;
    bool exited_ = false;
};

}  // namespace engine
