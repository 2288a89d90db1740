#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallbackErrors.h"

namespace engine {

struct Notification {
    uint64_t id = 0;
    int64_t dueSeconds = 0;  // wall-clock seconds since the epoch
    std::string alertText;
};

// Local notifications on the wall clock. The runtime calls deliverDue() once a frame with the wall
// time; each due notification goes to the listener once, earliest first (ties: scheduling order),
// and is no longer pending.
class Notifications {
  public:
    using Listener = std::function<void(const Notification&)>;

    virtual ~Notifications() = default;
    virtual uint64_t schedule(int64_t delaySeconds, std::string alertText) = 0;  // negative delay: 0
    virtual bool cancel(uint64_t id) = 0;
    virtual void cancelAll() = 0;
    virtual std::vector<Notification> pending() const = 0;  // earliest first
    virtual void setListener(Listener listener) = 0;
    virtual int deliverDue(int64_t nowSeconds) = 0;  // returns how many were delivered
    // Where a listener's exception goes once every due notification has been delivered (the runtime
    // reports it); with none, deliverDue throws the first one then.
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }

  protected:
    CallbackErrorHandler onError_;
};

// The schedule both desktop-side forms keep: pending notifications and delivery in due order.
class NotificationQueue {
  public:
    explicit NotificationQueue(std::function<int64_t()> wallSeconds) : wallSeconds_(std::move(wallSeconds)) {}
    Notification schedule(int64_t delaySeconds, std::string alertText);
    bool cancel(uint64_t id);
    void cancelAll() { pending_.clear(); }
    std::vector<Notification> pending() const;
    std::vector<Notification> takeDue(int64_t nowSeconds);  // out of the queue, earliest first

  private:
    std::function<int64_t()> wallSeconds_;
    std::vector<Notification> pending_;  // in scheduling order
    uint64_t nextId_ = 1;
};

// Desktop form: no notification centre, so a notification reaches the game's listener when it falls
// due while the game runs, as it would on a phone with the game in front.
class DesktopNotifications : public Notifications {
  public:
    explicit DesktopNotifications(std::function<int64_t()> wallSeconds) : queue_(std::move(wallSeconds)) {}
    uint64_t schedule(int64_t delaySeconds, std::string alertText) final;
    bool cancel(uint64_t id) final { return queue_.cancel(id); }
    void cancelAll() final { queue_.cancelAll(); }
    std::vector<Notification> pending() const final { return queue_.pending(); }
    void setListener(Listener listener) final { listener_ = std::move(listener); }
    int deliverDue(int64_t nowSeconds) final;

  protected:
    virtual void onScheduled(const Notification&) {}
    virtual void onDelivered(const Notification&) {}

  private:
    NotificationQueue queue_;
    Listener listener_;
};

// Test and driver form: delivers as the desktop form does and keeps every notification scheduled and
// delivered.
class RecordingNotifications final : public DesktopNotifications {
  public:
    using DesktopNotifications::DesktopNotifications;
    const std::vector<Notification>& scheduled() const { return scheduled_; }  // in scheduling order
    const std::vector<Notification>& delivered() const { return delivered_; }  // in delivery order

  private:
    void onScheduled(const Notification& n) override { scheduled_.push_back(n); }
    void onDelivered(const Notification& n) override { delivered_.push_back(n); }
    std::vector<Notification> scheduled_, delivered_;
};

}  // namespace engine
