#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/platform/Files.h"
#include "engine/platform/UnhandledErrors.h"

namespace engine {

// The record a crashed run leaves in the documents folder, for the next launch to report.
inline constexpr const char* kCrashFile = "crash.txt";
inline constexpr size_t kCrashFileMaxBytes = 64 * 1024;  // what a launch reads of it at most

// What ends the process without the loop's say: a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL) or an exception that reaches std::terminate. Either way a short crash record goes to the
// file, written with calls that are safe inside a signal handler, into a temporary file that is
// synced and renamed over the old, and the process then dies as it would have (of the same signal).
class CrashGuard {
  public:
    // Once per process, before the game starts; later calls change nothing. False when the path is
    // too long to keep or the handlers could not be set.
    static bool install(const std::filesystem::path& file);
};

// A crash record as the error report it becomes: nothing for a record that is damaged.
std::optional<UnhandledError> parseCrashRecord(std::string_view text);

// Once the crash reporter listens: reports the record a crashed run left, and removes it once a
// listener has handled the report (with none, it stays for a later launch). A damaged record is
// removed unreported. True when one was reported and handled.
bool reportPreviousCrash(Files& files, UnhandledErrors& errors);

}  // namespace engine
