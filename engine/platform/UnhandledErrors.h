#pragma once
#include <cstdint>
#include <string>

#include "engine/platform/ListenerList.h"

namespace engine {

struct UnhandledError {
    std::string message;
    std::string stackTrace;
};

// The hook for errors nothing caught. Every listener hears each error; the error counts as handled
// when at least one returns true, and then the app carries on.
class UnhandledErrors {
  public:
    using Listener = std::function<bool(const UnhandledError&)>;

    uint64_t addListener(Listener listener) { return listeners_.add(std::move(listener)); }
    void removeListener(uint64_t id) { listeners_.remove(id); }
    bool report(const UnhandledError& error);  // true when handled

  private:
    ListenerList<bool(const UnhandledError&)> listeners_;
};

}  // namespace engine
