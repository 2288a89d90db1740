#pragma once
#include <memory>
#include <string>

#include "services/ads/AdClass.h"
#include "services/analytics/Countly.h"
#include "services/online/NetworkCalls.h"

namespace slots {

struct App;

// The app-wide modules that start-up loads and calls, each behind the interface the rest of the game
// uses. The interfaces and their quiet forms live in services/ (online, ads, analytics); until a
// module's full form is built, its quiet form stands in.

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
