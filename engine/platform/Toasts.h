#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ToastAlign { Center, Left };

struct Toast {
    std::string text;
    double shownAtMs = 0;
    int durationMs = 0;
    ToastAlign align = ToastAlign::Center;
    bool visibleAt(double nowMs) const { return nowMs >= shownAtMs && nowMs < shownAtMs + durationMs; }
};

// Short toast messages. Every toast is kept in the order shown; the renderer draws the ones
// visible at the frame's time. The same class serves the desktop and the tests.
class Toasts {
  public:
    static constexpr int kDefaultDurationMs = 2000;  // a phone's "short" toast
    explicit Toasts(std::function<double()> nowMs) : nowMs_(std::move(nowMs)) {}

    void show(std::string text, std::optional<int> durationMs = std::nullopt,
              ToastAlign align = ToastAlign::Center);
    std::vector<Toast> visible(double nowMs) const;  // oldest first
    const std::vector<Toast>& shown() const { return shown_; }
    std::vector<std::string> texts() const;  // every toast's text, in order

  private:
    std::function<double()> nowMs_;
    std::vector<Toast> shown_;
};

}  // namespace engine
