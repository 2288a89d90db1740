#include "engine/core/AppEvents.h"

namespace engine {

size_t AppEvents::listenerCount(const std::string& name) const {
    auto it = listeners_.find(name);
    return it == listeners_.end() ? 0 : it->second.size();
}

void AppEvents::dispatch(const std::string& name, const std::any& payload) {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return;
    // std::map nodes stay put, so a listener that registers another name cannot move this list.
    CaughtErrors errors("app event");
    it->second.forEach([&](auto& fn) { errors.run([&] { fn(payload); }); });
    errors.deliver(onError_, name);
}

}  // namespace engine
