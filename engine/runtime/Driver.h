#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine {

// Plays a game from a script, one command a line, on the runtime's virtual clock:
//   seed N | now EPOCH | wait MS | tap X Y | tap-id ID | drag X1 Y1 X2 Y2 MS | key NAME
//   suspend | resume | exit | alert N | dump WHAT | screenshot FILE
// '#' starts a comment. A bad command or argument stops the run with a message naming the line.
class Driver {
public:
    using Dump = std::function<void(std::ostream&)>;

    Driver(Runtime& rt, std::ostream& out);
    void addDump(const std::string& what, Dump fn);  // "store", "toasts", "log", "sounds", "http", ...
    void setScreenshot(std::function<bool(const std::string& path)> fn) { screenshot_ = std::move(fn); }
    // Presses button n (from 1) of the open native alert; false when none is open or n is out of range.
    void setAlertAnswer(std::function<bool(int button)> fn) { alert_ = std::move(fn); }

    int run(std::istream& script, std::ostream& err);            // 0 when every line ran, 2 otherwise
    bool runLine(const std::string& line, std::string& error);    // one command; false with a reason
    bool exited() const { return exited_; }

    static void dumpTree(Group& root, std::ostream& out);  // one line per visible object

private:
    Runtime& rt_;
    std::ostream& out_;
    std::map<std::string, Dump> dumps_;
    std::function<bool(const std::string&)> screenshot_;
    std::function<bool(int)> alert_;
    bool exited_ = false;
};

}  // namespace engine
