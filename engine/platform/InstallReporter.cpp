// Counts calls; the log hears only the first, as the install is reported once per run.
#include "engine/platform/InstallReporter.h"

namespace engine {

void InstallReporter::reportInstall() {
    if (++calls_ == 1 && log_) log_("install reported");
}

}  // namespace engine
