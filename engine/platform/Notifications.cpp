// Pending notifications are kept in scheduling order (ids grow with it); delivery takes the due
// ones out first and then calls the listener, so a listener that schedules or cancels during
// delivery only affects what is still pending.
#include "engine/platform/Notifications.h"

#include <algorithm>

namespace engine {

namespace {
bool earlier(const Notification& a, const Notification& b) {
    return a.dueSeconds != b.dueSeconds ? a.dueSeconds < b.dueSeconds : a.id < b.id;
}
}  // namespace

uint64_t Notifications::schedule(int64_t delaySeconds, std::string alertText) {
    const int64_t now = wallSeconds_ ? wallSeconds_() : 0;
    const uint64_t id = nextId_++;
    pending_.push_back(Notification{id, now + std::max<int64_t>(0, delaySeconds), std::move(alertText)});
    return id;
}

bool Notifications::cancel(uint64_t id) {
    return std::erase_if(pending_, [&](const Notification& n) { return n.id == id; }) > 0;
}

void Notifications::cancelAll() {
    pending_.clear();
}

std::vector<Notification> Notifications::pending() const {
    auto out = pending_;
    std::sort(out.begin(), out.end(), earlier);
    return out;
}

int Notifications::deliverDue(int64_t nowSeconds) {
    std::vector<Notification> due;
    std::erase_if(pending_, [&](const Notification& n) {
        if (n.dueSeconds > nowSeconds) return false;
        due.push_back(n);
        return true;
    });
    std::sort(due.begin(), due.end(), earlier);
    for (const auto& n : due) {
        if (listener_) listener_(n);
    }
    return static_cast<int>(due.size());
}

}  // namespace engine
