// Every listener hears every error (the debug toast and the crash reporter both need it), so the
// walk never stops early; handled is the "or" of their answers.
#include "engine/platform/UnhandledErrors.h"

namespace engine {

bool UnhandledErrors::report(const UnhandledError& error) {
    bool handled = false;
    listeners_.forEach([&](auto& fn) { handled = fn(error) || handled; });
    return handled;
}

}  // namespace engine
