#pragma once
#include <memory>
#include <string>

#include "app/ports/AdClass.h"
#include "app/ports/Countly.h"
#include "app/ports/NetworkCalls.h"

namespace slots {

struct App;

// The app-wide modules that start-up loads and calls, each behind the interface the rest of the game
// uses (app/ports). Their full and quiet forms live in services/ (online, ads, analytics); this
// factory, at the top, is the one place that picks a form and knows them all.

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
