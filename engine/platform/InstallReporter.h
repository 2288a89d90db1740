#pragma once
#include <string>

#include "engine/platform/LogSink.h"

namespace engine {

// The install report the social plug-in sends at start-up. Only the first call of a run counts.
class InstallReporter {
  public:
    explicit InstallReporter(LogSink log = {}) : log_(std::move(log)) {}
    void reportInstall();
    bool reported() const { return calls_ > 0; }
    int calls() const { return calls_; }

  private:
    LogSink log_;
    int calls_ = 0;
};

}  // namespace engine
