#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// App-wide named events with typed payloads ("adListener", "countlyListener"). A listener registered
// for one payload type is only called with that type; a mismatched emit is ignored, never a crash.
class AppEvents {
  public:
    using Id = uint64_t;

    template <class T>
    Id on(const std::string& name, std::function<void(const T&)> fn) {
        const Id id = nextId_++;
        listeners_[name].push_back({id, [fn = std::move(fn)](const std::any& a) {
                                        if (auto* p = std::any_cast<T>(&a)) fn(*p);
                                    }});
        return id;
    }
    void off(Id id);
    template <class T>
    void emit(const std::string& name, const T& payload) {
        dispatch(name, std::any(payload));
    }
    size_t listenerCount(const std::string& name) const;

  private:
    void dispatch(const std::string& name, const std::any& payload);
    struct Listener {
        Id id;
        std::function<void(const std::any&)> fn;
    };
    std::map<std::string, std::vector<Listener>> listeners_;
    Id nextId_ = 1;
};

}  // namespace engine
