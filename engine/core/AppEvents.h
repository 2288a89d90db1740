#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/CallbackErrors.h"
#include "engine/core/ListenerList.h"

namespace engine {

// App-wide named events with typed payloads ("adListener", "countlyListener"). A listener registered
// for one payload type is only called with that type; a mismatched emit is ignored, never a crash.
// Each name has one listener list, with the engine's rule for change during a dispatch. A listener
// that throws does not keep the event from the ones after it; the exception goes to the error
// handler once the dispatch is over (without one, emit throws it then).
class AppEvents {
  public:
    using Owner = ListenerList<void(const std::any&)>::Owner;

    template <class T>
    Subscription on(const std::string& name, std::function<void(const T&)> fn, Owner owner = {}) {
        return listeners_[name].add(
            [fn = std::move(fn)](const std::any& a) {
                if (auto* p = std::any_cast<T>(&a)) fn(*p);
            },
            std::move(owner));
    }
    template <class T>
    void emit(const std::string& name, const T& payload) {
        dispatch(name, std::any(payload));
    }
    size_t listenerCount(const std::string& name) const;
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }

  private:
    void dispatch(const std::string& name, const std::any& payload);
    std::map<std::string, ListenerList<void(const std::any&)>> listeners_;
    CallbackErrorHandler onError_;
};

}  // namespace engine
