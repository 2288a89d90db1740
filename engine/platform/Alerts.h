#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Alert {
    uint64_t id = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

// Native alerts. One is on screen at a time (pending()); more wait behind it in order. The renderer
// draws the pending one; a tap on its button, the driver's `alert N` or a test calls answer().
class Alerts {
  public:
    using Callback = std::function<void(int buttonIndex)>;  // 1-based, as the phone reports it

    // Without buttons the alert gets a single "OK", as the phones do.
    uint64_t show(std::string title, std::string message, std::vector<std::string> buttons, Callback done);
    const Alert* pending() const { return queue_.empty() ? nullptr : &queue_.front().alert; }
    bool answer(int buttonIndex);  // false, nothing changes, when no alert or no such button
    bool cancel(uint64_t id);      // takes it away unanswered
    size_t count() const { return queue_.size(); }

  private:
    struct Entry {
        Alert alert;
        Callback done;
    };
    std::deque<Entry> queue_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
