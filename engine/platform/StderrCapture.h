#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

// Standard error caught for the span of a call into libraries that write there as they please (ALSA's
// eight lines and Wayland's XDG_RUNTIME_DIR complaint while SDL probes for a sound device or a
// display): what they wrote is handed back, for the game log, instead of reaching the player's
// terminal. It is process-wide while it lasts, so it is kept to the probe. When no temporary file can
// be made nothing is caught and standard error stays as it was.
class StderrCapture {
  public:
    static constexpr size_t kMaxBytes = 64 * 1024;  // kept of what was written; the rest is dropped

    StderrCapture();
    ~StderrCapture();  // puts standard error back if finish() was not called
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::vector<std::string> finish();  // puts standard error back; the lines written meanwhile

  private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace engine
