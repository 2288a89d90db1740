#include "engine/core/AppEvents.h"

namespace engine {

void AppEvents::off(Id id) {
    for (auto& [name, list] : listeners_) std::erase_if(list, [&](const Listener& l) { return l.id == id; });
}

size_t AppEvents::listenerCount(const std::string& name) const {
    auto it = listeners_.find(name);
    return it == listeners_.end() ? 0 : it->second.size();
}

void AppEvents::dispatch(const std::string& name, const std::any& payload) {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return;
    const auto snapshot = it->second;  // listeners may register or remove listeners while we call them
    for (auto& l : snapshot) l.fn(payload);
}

}  // namespace engine
