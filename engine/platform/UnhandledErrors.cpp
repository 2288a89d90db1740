// Every listener hears every error (the debug toast and the crash reporter both need it), so the
// walk never stops early; handled is the "or" of their answers. A listener that throws in turn is
// passed over as not having handled it: an error while reporting an error has nowhere left to go.
#include "engine/platform/UnhandledErrors.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#endif

namespace engine {

namespace {
// The frames of the catch, not of the throw (C++ keeps no trace of where an exception began); with
// the sweep named they still tell which callback list it came out of. A few dozen frames at most,
// and only when an error is reported, so this costs nothing in play.
void appendFrames(std::string& out) {
#if __has_include(<execinfo.h>)
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    char** names = ::backtrace_symbols(frames, n);
    if (!names) return;
    for (int i = 2; i < n; ++i)
        out.append("\n\t").append(frameWithoutFolders(names[i]));  // past this and its caller
    std::free(names);
#else
    (void)out;
#endif
}
}  // namespace

std::string_view frameWithoutFolders(std::string_view frame) {
    const size_t slash = frame.substr(0, frame.find('(')).rfind('/');
    return slash == std::string_view::npos ? frame : frame.substr(slash + 1);
}

UnhandledError unhandledErrorFrom(std::exception_ptr error, std::string_view where) {
    UnhandledError e;
    try {
        if (error) std::rethrow_exception(error);
        e.message = "unknown error";
    } catch (const std::exception& x) {
        e.message = x.what();
    } catch (...) {
        e.message = "unknown error (not a std::exception)";
    }
    e.stackTrace = "\nstack traceback:";
    if (!where.empty()) e.stackTrace.append("\n\t[").append(where).append("]");
    appendFrames(e.stackTrace);
    return e;
}

bool UnhandledErrors::report(const UnhandledError& error) {
    bool handled = false;
    listeners_.forEach([&](auto& fn) {
        try {
            handled = fn(error) || handled;
        } catch (...) {
        }
    });
    return handled;
}

}  // namespace engine
