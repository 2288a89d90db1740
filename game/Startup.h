#pragma once
#include "app/App.h"
#include "game/ServiceFactory.h"

namespace slots {

// The two start-up stages, run once per launch in their fixed order, up to the machine scene with
// the splash above it. The services come from `factory` (quiet forms until their subsystems exist).
void runStartup(App& app, ServiceFactory& factory);
// What runs once the splash has been fully hidden: the welcome on a first run, the rate-us alert on
// the fourth start on Android.
void splashComplete(App& app);

}  // namespace slots
