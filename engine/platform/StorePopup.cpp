// Both forms write the same line per popup, so a driven run logs what a windowed one does.
#include "engine/platform/StorePopup.h"

namespace engine {

namespace {
void note(const LogSink& log, const std::string& line) {
    if (log) log(line);
}
std::string appStoreLine(const std::string& packageId) {
    return "store popup: " + packageId;
}
constexpr const char* kRatingLine = "rating popup";
}  // namespace

void DesktopStorePopup::showAppStore(const std::string& packageId) {
    note(log_, appStoreLine(packageId));
}

void DesktopStorePopup::showRating() {
    note(log_, kRatingLine);
}

void RecordingStorePopup::showAppStore(const std::string& packageId) {
    shown_.push_back({Shown::Kind::AppStore, packageId});
    note(log_, appStoreLine(packageId));
}

void RecordingStorePopup::showRating() {
    shown_.push_back({Shown::Kind::Rating, {}});
    note(log_, kRatingLine);
}

}  // namespace engine
