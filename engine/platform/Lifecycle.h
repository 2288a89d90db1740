#pragma once
#include <cstdint>

#include "engine/core/CallbackErrors.h"
#include "engine/core/ListenerList.h"

namespace engine {

enum class LifecycleEvent { Start, Resume, Suspend, Exit };
const char* lifecycleEventName(LifecycleEvent e);  // "applicationStart", "applicationResume", ...

// The app's life-cycle events, emitted by the runtime (window minimised, restored, closed) or the
// driver (`suspend`, `resume`, `exit`). Every emit reaches every listener; the game itself guards
// against repeats, as the phone may send them.
class Lifecycle {
  public:
    using Listener = std::function<void(LifecycleEvent)>;

    using Owner = std::weak_ptr<const void>;
    Subscription addListener(Listener listener, Owner owner = {}) {
        return listeners_.add(std::move(listener), std::move(owner));
    }
    void emit(LifecycleEvent event);  // a listener that throws does not keep it from the others
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }
    size_t listenerCount() const { return listeners_.size(); }
    void start() { emit(LifecycleEvent::Start); }
    void resume() { emit(LifecycleEvent::Resume); }
    void suspend() { emit(LifecycleEvent::Suspend); }
    void exit() { emit(LifecycleEvent::Exit); }
    bool isSuspended() const { return suspended_; }  // after a suspend, until a start or resume

  private:
    ListenerList<void(LifecycleEvent)> listeners_;
    bool suspended_ = false;
    CallbackErrorHandler onError_;
};

}  // namespace engine
