#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ToastAlign { Center, Left };

struct Toast {
    uint64_t id = 0;  // unique within its service, growing with show order
    std::string text;
    double shownAtMs = 0;
    int durationMs = 0;
    ToastAlign align = ToastAlign::Center;
    bool visibleAt(double nowMs) const { return nowMs >= shownAtMs && nowMs < shownAtMs + durationMs; }
};

// Short toast messages, as the phone's system shows them over the game. Where the system does not
// draw them (the desktop, tests), visible() lists what the runtime's system layer draws at a time.
class Toasts {
  public:
    static constexpr int kDefaultDurationMs = 2000;  // a phone's "short" toast

    virtual ~Toasts() = default;
    // Shows `text` for durationMs (the short default when not given; a negative time counts as 0).
    void show(std::string text, std::optional<int> durationMs = std::nullopt,
              ToastAlign align = ToastAlign::Center);
    virtual std::vector<Toast> visible(double nowMs) const = 0;  // on screen at nowMs, oldest first

  protected:
    virtual void present(std::string text, int durationMs, ToastAlign align) = 0;
};

// Desktop form: toasts stamped with the runtime clock and drawn by the runtime's system layer. Only
// toasts that may still be on screen are kept.
class DesktopToasts final : public Toasts {
  public:
    explicit DesktopToasts(std::function<double()> nowMs) : nowMs_(std::move(nowMs)) {}
    std::vector<Toast> visible(double nowMs) const override;

  private:
    void present(std::string text, int durationMs, ToastAlign align) override;
    std::function<double()> nowMs_;
    std::vector<Toast> live_;
    uint64_t nextId_ = 1;
};

// Test and driver form: shows toasts as the desktop does and keeps the latest kMaxKept in show
// order (ids still count every toast shown).
class RecordingToasts final : public Toasts {
  public:
    static constexpr size_t kMaxKept = 1000;

    explicit RecordingToasts(std::function<double()> nowMs) : nowMs_(std::move(nowMs)) {}
    std::vector<Toast> visible(double nowMs) const override;
    const std::deque<Toast>& shown() const { return shown_; }  // the kept toasts, oldest first
    std::vector<std::string> texts() const;                    // their texts, in order

  private:
    void present(std::string text, int durationMs, ToastAlign align) override;
    std::function<double()> nowMs_;
    std::deque<Toast> shown_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
