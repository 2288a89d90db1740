// The base view keeps whether it is open, the page on show and the history of loads and refusals.
// A load is only recorded after the listener agreed and only while the view is still open, so a
// listener that closes the view from inside its callback ends the sequence cleanly.
#include "engine/platform/WebView.h"

namespace engine {

void WebView::open(const std::string& url, WebRect rect) {
    open_ = true;
    rect_ = rect;
    url_.clear();
    onOpened(url);
    navigate(url);
}

void WebView::close() {
    if (!open_) return;
    open_ = false;
    onClosed();
}

bool WebView::navigate(const std::string& url) {
    if (!open_) return false;
    if (!ask({WebViewEvent::Type::Loading, url, {}}) || !open_) {
        refused_.push_back(url);
        return false;
    }
    url_ = url;
    loaded_.push_back(url);
    onLoaded(url);
    ask({WebViewEvent::Type::Loaded, url, {}});
    return true;
}

void WebView::failLoad(const std::string& url, const std::string& message) {
    if (open_) ask({WebViewEvent::Type::Failed, url, message});
}

void DesktopWebView::onOpened(const std::string& url) {
    if (log_) log_("webview open " + url);
}

void DesktopWebView::onLoaded(const std::string& url) {
    if (log_) log_("webview load " + url);
}

void DesktopWebView::onClosed() {
    if (log_) log_("webview close");
}

void ScriptedWebView::script(std::vector<Step> steps) {
    for (auto& s : steps) steps_.push_back(std::move(s));
}

void ScriptedWebView::update() {
    if (!isOpen() || steps_.empty()) return;
    Step s = std::move(steps_.front());
    steps_.pop_front();
    if (s.fails) {
        failLoad(s.url, s.error.empty() ? "load failed" : s.error);
    } else {
        navigate(s.url);
    }
}

}  // namespace engine
