// The machine reaching sideways into a service.
#include "engine/core/Clock.h"
#include "services/online/GameServerClient.h"
