#pragma once
#include <memory>
#include <string>

namespace slots {

struct App;

// The app-wide modules that start-up loads and calls, each behind the interface the rest of the game
// uses. Their full forms live with their own subsystems; until one is built, its quiet form stands in.

class AbBucket {  // the A/B bucket: picks "A" or "B" when it loads
  public:
    virtual ~AbBucket() = default;
    virtual std::string bucket() const = 0;
};

class NetworkCalls {  // the game-server client
  public:
    virtual ~NetworkCalls() = default;
    virtual void submitUsersData(bool showToast, bool fromProfile) = 0;
    virtual void restoreUsersData() = 0;
    virtual void getMachineConfigs() = 0;
    virtual void currentRank(double credits) = 0;
};

class AdClass {  // the ad mediation
  public:
    virtual ~AdClass() = default;
    virtual void init() = 0;
};

class Promote {  // the house-ad promotion of the maker's other apps
  public:
    virtual ~Promote() = default;
};

class Countly {  // the analytics client; it listens to "countlyListener" from the moment it loads
  public:
    virtual ~Countly() = default;
};

// Builds each module when start-up loads it, in start-up's order.
class ServiceFactory {
  public:
    virtual ~ServiceFactory() = default;
    virtual std::unique_ptr<AbBucket> abBucket(App& app);
    virtual void utility(App&) {}  // the utility library is plain functions; loading it is a no-op here
    virtual std::unique_ptr<AdClass> adClass(App& app);
    virtual void loadsave(App&) {}
    virtual void toasts(App&) {}
    virtual std::unique_ptr<Promote> promote(App& app);
    virtual std::unique_ptr<NetworkCalls> networkcalls(App& app);
    virtual std::unique_ptr<Countly> countly(App& app);
};

}  // namespace slots
