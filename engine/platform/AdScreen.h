#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Where the desktop's test adverts stand: at most one banner along the bottom edge and at most one
// full-screen advert over everything. The networks' desktop forms put them here; the runtime's
// system layer draws them and hands the player's close and click back to the network that showed
// them.
class AdScreen {
  public:
    struct FullScreen {
        uint64_t id = 0;
        std::string network;  // "AdMob", ...
        std::string kind;     // "interstitial", "video"
        double shownAtMs = 0;
        double countdownMs = 0;  // a video's length: no close button before it has played; 0 = none
        std::function<void(bool watchedToEnd)> onClose;
        std::function<void()> onClick;
    };

    void showBanner(std::string label) { banner_ = std::move(label); }
    void hideBanner() { banner_.reset(); }
    const std::optional<std::string>& banner() const { return banner_; }

    uint64_t showFullScreen(FullScreen advert) {
        advert.id = ++lastId_;
        full_ = std::move(advert);
        return lastId_;
    }
    const FullScreen* fullScreen() const { return full_ ? &*full_ : nullptr; }
    // The player closes the advert on screen; the network hears whether it played to its end.
    void close(double nowMs) {
        if (!full_) return;
        FullScreen shown = std::move(*full_);
        full_.reset();
        if (shown.onClose) shown.onClose(nowMs >= shown.shownAtMs + shown.countdownMs);
    }
    // The network takes its advert down itself (a test closed it).
    void remove(uint64_t id) {
        if (full_ && full_->id == id) full_.reset();
    }
    void click() {
        if (full_ && full_->onClick) full_->onClick();
    }

  private:
    std::optional<std::string> banner_;
    std::optional<FullScreen> full_;
    uint64_t lastId_ = 0;
};

}  // namespace engine
