#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

struct WebRect {
    double x = 0, y = 0, width = 0, height = 0;  // canvas units
};

struct WebViewEvent {
    enum class Type { Loading, Loaded, Failed };
    Type type = Type::Loading;
    std::string url;
    std::string errorMessage;  // Failed only
};

// A native web view whose page loads are examined first. Before every load the listener gets a
// Loading event and may refuse it by returning false (the game refuses its close signal); the
// answer is ignored for Loaded and Failed. The listener may close the view from inside itself.
class WebView {
  public:
    using Listener = std::function<bool(const WebViewEvent&)>;

    virtual ~WebView() = default;
    void setListener(Listener listener) { listener_ = std::move(listener); }
    void open(const std::string& url, WebRect rect);  // shows the view and asks to load `url`
    void close();
    bool navigate(const std::string& url);  // the page asks for `url`; true when it was loaded
    void failLoad(const std::string& url, const std::string& message);  // a load that went wrong
    virtual void update() {}  // pumped once per frame on the event thread
    // True for a form that shows the page on its own (a native window); the runtime's system layer
    // then draws no stand-in for it.
    virtual bool drawsItself() const { return false; }

    bool isOpen() const { return open_; }
    const std::string& url() const { return url_; }  // the page on show, empty before the first load
    WebRect rect() const { return rect_; }
    const std::vector<std::string>& loaded() const { return loaded_; }    // every load, in order
    const std::vector<std::string>& refused() const { return refused_; }  // every refused load

  protected:
    virtual void onOpened(const std::string&) {}
    virtual void onLoaded(const std::string&) {}
    virtual void onClosed() {}

  private:
    // A copy is called: the listener may replace or clear itself from inside its own call.
    bool ask(const WebViewEvent& e) {
        Listener l = listener_;
        return l ? l(e) : true;
    }
    Listener listener_;
    bool open_ = false;
    std::string url_;
    WebRect rect_;
    std::vector<std::string> loaded_, refused_;
};

// Desktop form: there is no browser engine in the game, so nothing is drawn beyond what the game
// draws around it; each step is written to the log for whoever runs it. The driver or a debug
// panel may still navigate() or failLoad() it.
class DesktopWebView final : public WebView {
  public:
    explicit DesktopWebView(LogSink log) : log_(std::move(log)) {}

  private:
    void onOpened(const std::string& url) override;
    void onLoaded(const std::string& url) override;
    void onClosed() override;
    LogSink log_;
};

// Test form: a scripted sequence of page loads. While the view is open, each update() plays the
// next step: a link the page follows, or a load failure.
class ScriptedWebView final : public WebView {
  public:
    struct Step {
        std::string url;
        bool fails = false;
        std::string error;
        static Step link(std::string url) { return {std::move(url), false, {}}; }
        static Step failure(std::string url, std::string error) {
            return {std::move(url), true, std::move(error)};
        }
    };
    void script(std::vector<Step> steps);
    void update() override;
    size_t stepsLeft() const { return steps_.size(); }

  private:
    std::deque<Step> steps_;
};

}  // namespace engine
