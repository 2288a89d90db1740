// A FIFO of alerts; the front one is on screen. Answering removes it before its callback runs, so
// the callback may show a new alert (which goes to the back) without disturbing the queue.
#include "engine/platform/Alerts.h"

#include <algorithm>

namespace engine {

uint64_t Alerts::show(std::string title, std::string message, std::vector<std::string> buttons,
                      Callback done) {
    if (buttons.empty()) buttons.push_back("OK");
    const uint64_t id = nextId_++;
    queue_.push_back(
        Entry{Alert{id, std::move(title), std::move(message), std::move(buttons)}, std::move(done)});
    return id;
}

bool Alerts::answer(int buttonIndex) {
    if (queue_.empty()) return false;
    if (buttonIndex < 1 || buttonIndex > static_cast<int>(queue_.front().alert.buttons.size())) return false;
    Callback done = std::move(queue_.front().done);
    queue_.pop_front();
    if (done) done(buttonIndex);
    return true;
}

bool Alerts::cancel(uint64_t id) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.alert.id == id; });
    if (it == queue_.end()) return false;
    queue_.erase(it);
    return true;
}

}  // namespace engine
