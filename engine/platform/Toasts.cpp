// A toast is stamped with the clock when shown; visibility is a pure function of a toast and a time,
// so drawing never changes the record. The desktop form drops a toast once a later show finds it
// over, which keeps its list as short as what can be on screen.
#include "engine/platform/Toasts.h"

namespace engine {

namespace {
template <class List>
std::vector<Toast> visibleOf(const List& toasts, double nowMs) {
    std::vector<Toast> out;
    for (const auto& t : toasts) {
        if (t.visibleAt(nowMs)) out.push_back(t);
    }
    return out;
}
}  // namespace

void Toasts::show(std::string text, std::optional<int> durationMs, ToastAlign align) {
    const int d = durationMs.value_or(kDefaultDurationMs);
    present(std::move(text), d < 0 ? 0 : d, align);
}

void DesktopToasts::present(std::string text, int durationMs, ToastAlign align) {
    const double now = nowMs_ ? nowMs_() : 0.0;
    std::erase_if(live_, [now](const Toast& t) { return t.shownAtMs + t.durationMs <= now; });
    live_.push_back(Toast{nextId_++, std::move(text), now, durationMs, align});
}

std::vector<Toast> DesktopToasts::visible(double nowMs) const {
    return visibleOf(live_, nowMs);
}

void RecordingToasts::present(std::string text, int durationMs, ToastAlign align) {
    shown_.push_back(Toast{nextId_++, std::move(text), nowMs_ ? nowMs_() : 0.0, durationMs, align});
    if (shown_.size() > kMaxKept) shown_.pop_front();
}

std::vector<Toast> RecordingToasts::visible(double nowMs) const {
    return visibleOf(shown_, nowMs);
}

std::vector<std::string> RecordingToasts::texts() const {
    std::vector<std::string> out;
    for (const auto& t : shown_) out.push_back(t.text);
    return out;
}

}  // namespace engine
