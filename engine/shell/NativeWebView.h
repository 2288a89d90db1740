#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/WebView.h"

namespace engine {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;  // screen coordinates
};

// The windowed desktop game's web view: a real page, shown by WebKitGTK in an undecorated window of
// its own kept over the game's window where the page's canvas rectangle lies. GTK's main loop is
// pumped from update(), once a frame, on the event thread: every WebKit signal, and so every
// listener call, comes from there. Loads the page asks for go through navigate() first, so the
// game's listener may refuse them (its close signal); a failed load comes to failLoad().
// Built only when WebKitGTK is there at build time (SLOTS_HAVE_WEBKIT).
class NativeWebView final : public WebView {
  public:
    using Placement = std::function<std::optional<ScreenRect>(const WebRect&)>;
    // Null when GTK cannot open the display; the caller then keeps the drawn stand-in.
    static std::unique_ptr<NativeWebView> create(LogSink log, Placement place);
    ~NativeWebView() override;

    void update() override;
    bool drawsItself() const override { return true; }

    struct Native;  // the GTK side, kept out of this header

  private:
    NativeWebView(LogSink log, Placement place);
    void onOpened(const std::string& url) override;
    void onLoaded(const std::string& url) override;
    void onClosed() override;
    void destroyWindow();

    LogSink log_;
    Placement place_;
    std::unique_ptr<Native> native_;
};

}  // namespace engine
