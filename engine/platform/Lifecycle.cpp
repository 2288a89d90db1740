// A thin ListenerList: ordered, safe against listeners added or removed while an event is delivered.
// The suspended flag follows the last event, so the runtime can tell whether to keep drawing.
#include "engine/platform/Lifecycle.h"

namespace engine {

const char* lifecycleEventName(LifecycleEvent e) {
    switch (e) {
        case LifecycleEvent::Start:
            return "applicationStart";
        case LifecycleEvent::Resume:
            return "applicationResume";
        case LifecycleEvent::Suspend:
            return "applicationSuspend";
        case LifecycleEvent::Exit:
            return "applicationExit";
    }
    return "";
}

void Lifecycle::emit(LifecycleEvent event) {
    if (event == LifecycleEvent::Suspend) suspended_ = true;
    if (event == LifecycleEvent::Start || event == LifecycleEvent::Resume) suspended_ = false;
    CaughtErrors errors("life-cycle listener");
    listeners_.forEach([&](auto& fn) { errors.run([&] { fn(event); }); });
    errors.deliver(onError_, lifecycleEventName(event));
}

}  // namespace engine
