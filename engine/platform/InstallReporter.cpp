// The log hears only the first call, as the install is reported once per run.
#include "engine/platform/InstallReporter.h"

namespace engine {

namespace {
constexpr const char* kReportedLine = "install reported";
}

void DesktopInstallReporter::reportInstall() {
    if (reported_) return;
    reported_ = true;
    if (log_) log_(kReportedLine);
}

void RecordingInstallReporter::reportInstall() {
    if (++calls_ == 1 && log_) log_(kReportedLine);
}

}  // namespace engine
