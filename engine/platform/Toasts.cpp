// Toasts are an append-only list stamped with the clock at show time; visibility is a pure
// function of a toast and a time, so drawing never changes the record.
#include "engine/platform/Toasts.h"

namespace engine {

void Toasts::show(std::string text, std::optional<int> durationMs, ToastAlign align) {
    int d = durationMs.value_or(kDefaultDurationMs);
    shown_.push_back(Toast{std::move(text), nowMs_ ? nowMs_() : 0.0, d < 0 ? 0 : d, align});
}

std::vector<Toast> Toasts::visible(double nowMs) const {
    std::vector<Toast> out;
    for (const auto& t : shown_) {
        if (t.visibleAt(nowMs)) out.push_back(t);
    }
    return out;
}

std::vector<std::string> Toasts::texts() const {
    std::vector<std::string> out;
    for (const auto& t : shown_) out.push_back(t.text);
    return out;
}

}  // namespace engine
