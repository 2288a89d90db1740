#pragma once
#include <string>

#include "engine/platform/LogSink.h"

namespace engine {

// The install report the social plug-in sends at start-up. Only the first call of a run counts.
class InstallReporter {
  public:
    virtual ~InstallReporter() = default;
    virtual void reportInstall() = 0;
};

// Desktop form: nothing to report to; the first call of a run is one line in the log.
class DesktopInstallReporter final : public InstallReporter {
  public:
    explicit DesktopInstallReporter(LogSink log) : log_(std::move(log)) {}
    void reportInstall() override;

  private:
    LogSink log_;
    bool reported_ = false;
};

// Test and driver form: counts the calls; given a sink, logs the first as on the desktop.
class RecordingInstallReporter final : public InstallReporter {
  public:
    explicit RecordingInstallReporter(LogSink log = {}) : log_(std::move(log)) {}
    void reportInstall() override;
    bool reported() const { return calls_ > 0; }
    int calls() const { return calls_; }

  private:
    LogSink log_;
    int calls_ = 0;
};

}  // namespace engine
