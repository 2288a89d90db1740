#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The runtime's clocks, as the platform services that keep time read them. The runtime hands them
// to the factories in its Backends, so a service made by the shell still runs on the runtime's time
// (virtual in tests and driven runs).
struct PlatformTime {
    std::function<double()> nowMs;         // the runtime clock: milliseconds since start
    std::function<int64_t()> wallSeconds;  // the wall clock: seconds since the epoch
};

}  // namespace engine
