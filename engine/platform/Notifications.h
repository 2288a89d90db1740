#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Notification {
    uint64_t id = 0;
    int64_t dueSeconds = 0;  // wall-clock seconds since the epoch
    std::string alertText;
};

// Local notifications on the wall clock. The runtime calls deliverDue() with the current wall
// time; each due notification goes to the listener once, earliest first (ties: scheduling order),
// and is no longer pending.
class Notifications {
  public:
    using Listener = std::function<void(const Notification&)>;

    explicit Notifications(std::function<int64_t()> wallSeconds) : wallSeconds_(std::move(wallSeconds)) {}
    uint64_t schedule(int64_t delaySeconds, std::string alertText);  // a negative delay counts as 0
    bool cancel(uint64_t id);
    void cancelAll();
    std::vector<Notification> pending() const;  // earliest first
    void setListener(Listener listener) { listener_ = std::move(listener); }
    int deliverDue(int64_t nowSeconds);  // returns how many were delivered

  private:
    std::function<int64_t()> wallSeconds_;
    std::vector<Notification> pending_;  // in scheduling order
    Listener listener_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
