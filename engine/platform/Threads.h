#pragma once

namespace engine {

// Whether the platform runs threads of our own. A browser page built without shared memory has
// only its event thread: work meant for a background thread is done in place there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kBackgroundThreads = false;
#else
inline constexpr bool kBackgroundThreads = true;
#endif

}  // namespace engine
