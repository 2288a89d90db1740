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

Notification NotificationQueue::schedule(int64_t delaySeconds, std::string alertText) {
    const int64_t now = wallSeconds_ ? wallSeconds_() : 0;
    pending_.push_back(
        Notification{nextId_++, now + std::max<int64_t>(0, delaySeconds), std::move(alertText)});
    return pending_.back();
}

bool NotificationQueue::cancel(uint64_t id) {
    return std::erase_if(pending_, [&](const Notification& n) { return n.id == id; }) > 0;
}

std::vector<Notification> NotificationQueue::pending() const {
    auto out = pending_;
    std::sort(out.begin(), out.end(), earlier);
    return out;
}

std::vector<Notification> NotificationQueue::takeDue(int64_t nowSeconds) {
    std::vector<Notification> due;
    std::erase_if(pending_, [&](const Notification& n) {
        if (n.dueSeconds > nowSeconds) return false;
        due.push_back(n);
        return true;
    });
    std::sort(due.begin(), due.end(), earlier);
    return due;
}

uint64_t DesktopNotifications::schedule(int64_t delaySeconds, std::string alertText) {
    const Notification n = queue_.schedule(delaySeconds, std::move(alertText));
    onScheduled(n);
    return n.id;
}

int DesktopNotifications::deliverDue(int64_t nowSeconds) {
    const auto due = queue_.takeDue(nowSeconds);
    CaughtErrors errors("notification");  // a listener that throws does not lose the ones after
    for (const auto& n : due) {
        onDelivered(n);
        if (listener_) errors.run([&] { listener_(n); });
    }
    errors.deliver(onError_);
    return static_cast<int>(due.size());
}

}  // namespace engine
