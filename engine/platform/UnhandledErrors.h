#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/ListenerList.h"

namespace engine {

struct UnhandledError {
    std::string message;
    std::string stackTrace;
};

// An exception caught by the loop as an error report: its what() (a fixed text for one that is no
// std::exception) and, for a trace, where it was caught ("timer", ...) and the frames leading there.
UnhandledError unhandledErrorFrom(std::exception_ptr error, std::string_view where);
// A frame as backtrace_symbols gives it, without the program's folders ("slots(+0x1f00) [0x5555]"):
// a crash report goes as one URL, and the folders say nothing about the crash.
std::string_view frameWithoutFolders(std::string_view frame);

// The hook for errors nothing caught. Every listener hears each error; the error counts as handled
// when at least one returns true, and then the app carries on.
class UnhandledErrors {
  public:
    using Listener = std::function<bool(const UnhandledError&)>;

    using Owner = std::weak_ptr<const void>;
    Subscription addListener(Listener listener, Owner owner = {}) {
        return listeners_.add(std::move(listener), std::move(owner));
    }
    bool report(const UnhandledError& error);  // true when handled

  private:
    ListenerList<bool(const UnhandledError&)> listeners_;
};

}  // namespace engine
