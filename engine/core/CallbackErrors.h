#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Where an exception thrown by a game callback goes once the sweep that called it is done with it,
// with a word on what was being called ("timer", "frame tick", ...). The runtime sets one that
// reports it as an unhandled error.
using CallbackErrorHandler = std::function<void(std::exception_ptr, const std::string& where)>;

// What a sweep (timers, tweens, frame ticks, listeners) does with a callback that throws: catch it
// where it happens, finish the sweep's own bookkeeping, and only then pass it on, so that one bad
// callback never leaves the sweep half done nor stops the callbacks after it. With no handler the
// first one caught is thrown again once the sweep is done, as if nothing had caught it.
class CaughtErrors {
  public:
    explicit CaughtErrors(const char* where) : where_(where) {}
    template <class F>
    void run(F&& f) {
        try {
            std::forward<F>(f)();
        } catch (...) {
            caught_.push_back(std::current_exception());
        }
    }
    bool empty() const { return caught_.empty(); }
    // Hands each one on, oldest first; call it once the sweep's state is whole again. `detail` (an
    // event's name) is added to where it happened.
    void deliver(const CallbackErrorHandler& handler, std::string_view detail = {}) {
        if (caught_.empty()) return;
        auto caught = std::move(caught_);
        caught_.clear();
        if (!handler) std::rethrow_exception(caught.front());
        std::string where = where_;
        if (!detail.empty()) where.append(" \"").append(detail).append("\"");
        for (auto& e : caught) handler(e, where);
    }

  private:
    const char* where_;  // a literal: a sweep with nothing caught allocates nothing
    std::vector<std::exception_ptr> caught_;
};

}  // namespace engine
