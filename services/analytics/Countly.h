#pragma once
#include <string>

namespace slots {

// `countly`: the analytics client; it listens to "countlyListener" from the moment it loads.
class Countly {
  public:
    virtual ~Countly() = default;
};

// The A/B bucket: picks "A" or "B" when it loads.
class AbBucket {
  public:
    virtual ~AbBucket() = default;
    virtual std::string bucket() const = 0;
};

}  // namespace slots
