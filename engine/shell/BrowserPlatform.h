#pragma once
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine {

// The browser's forms of the platform services, for the windowed shell built with emscripten. Their
// page side is engine/shell/web/browser.js (linked with --pre-js), which mounts the documents folder
// from IndexedDB before the program starts.
inline constexpr const char* kBrowserDocuments = "/documents";
inline constexpr const char* kBrowserResources = "/resources";

// Files over the documents folder the page mounted (IDBFS). Every change is written, renamed into
// place and then carried on to IndexedDB, one flush at a time (changes made meanwhile go with the
// next). A flush the browser refused (storage error, full quota) turns every later change into a
// failed write, as a full disk does on the desktop, until a new flush, started at each refused
// change, succeeds.
class BrowserFiles final : public Files {
  public:
    BrowserFiles(std::string resourceDir, std::string documentsDir);

  protected:
    bool documentsWritable() const override;
    void documentsChanged() override;
};

// The support page in a frame over the canvas, where the page's rectangle lies. Links the page
// follows (same origin) come to navigate() first, so the game may refuse them ("velkin:close").
class BrowserWebView final : public WebView {
  public:
    explicit BrowserWebView(LogSink log);
    ~BrowserWebView() override;
    void update() override;
    bool drawsItself() const override { return true; }

  private:
    void onOpened(const std::string& url) override;
    void onLoaded(const std::string& url) override;
    void onClosed() override;
    LogSink log_;
};

// Local notifications: delivered in the game as on the desktop; while the page is hidden and the
// player allowed the browser's notifications, one falling due is also shown by the browser. A
// closed page shows nothing (the gift waits for the next visit, as with notifications off).
class BrowserNotifications final : public DesktopNotifications {
  public:
    explicit BrowserNotifications(std::function<int64_t()> wallSeconds);
    ~BrowserNotifications() override;

  private:
    void onScheduled(const Notification& n) override;
    std::function<int64_t()> wall_;
};

// Fills `b` with the browser's forms (files, HTTP, web view, notifications) and the desktop's for
// the rest.
void useBrowserPlatform(Backends& b, const std::string& appName, const std::string& appVersion, LogSink log);

// The page's life cycle into the runtime: hidden suspends, shown resumes, leaving the page exits;
// the browser's back gesture is the back key. `redraw` is called when the page is shown again.
void followPageLifecycle(Runtime& rt, std::function<void()> redraw);

}  // namespace engine
