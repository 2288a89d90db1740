#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// Listeners called in the order added. One added while the list is being walked waits for the
// next walk; one removed during a walk is not called after its removal.
template <typename Signature>
class ListenerList {
  public:
    using Listener = std::function<Signature>;

    uint64_t add(Listener listener) {
        entries_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void remove(uint64_t id) {
        std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    }
    size_t size() const { return entries_.size(); }

    template <typename Visit>
    void forEach(Visit visit) {  // visit(listener) for each listener present when the walk began
        std::vector<Entry> snapshot = entries_;
        for (auto& e : snapshot) {
            bool present =
                std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
            if (present && e.fn) visit(e.fn);
        }
    }

  private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
