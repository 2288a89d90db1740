#pragma once
#include <string>

namespace slots {

// One design event from a screen: a colon-separated path such as "Buttons:Mute".
struct DesignEvent {
    std::string eventId;
};

// `analytics`: the design-event operation the screens call. The game reports these, but nothing
// records them: no request is made and nothing is queued (they were never wired to a server).
class Analytics {
  public:
    void addDesignEvent(const DesignEvent&) {}
};

// `countly`: the analytics client; it listens to "countlyListener" from the moment it loads, and owns
// `analytics`.
class Countly {
  public:
    virtual ~Countly() = default;
    Analytics& analytics() { return analytics_; }

  private:
    Analytics analytics_;
};

// The A/B bucket: picks "A" or "B" when it loads (`abSplitVersion`), and with it the label of the
// menu's house-ad entry.
class AbBucket {
  public:
    virtual ~AbBucket() = default;
    virtual std::string bucket() const = 0;
    std::string houseAdMenuString() const;
};

// The menu's house-ad label for a bucket ("B" has its own; anything else reads as "A").
std::string houseAdMenuStringFor(const std::string& bucket);

}  // namespace slots
