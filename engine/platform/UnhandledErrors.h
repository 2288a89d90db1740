#pragma once
#include <cstdint>
#include <string>

#include "engine/core/ListenerList.h"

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

    using Owner = std::weak_ptr<const void>;
    Subscription addListener(Listener listener, Owner owner = {}) {
        return listeners_.add(std::move(listener), std::move(owner));
    }
    bool report(const UnhandledError& error);  // true when handled

  private:
    ListenerList<bool(const UnhandledError&)> listeners_;
};

}  // namespace engine
