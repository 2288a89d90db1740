/*
 * Checks how a web view asks its listener before showing a page, using a scripted view that plays
 * one prepared step per update(). The listener's answer decides a load: false refuses it and the
 * current page stays. Closing the view stops the script, also when the close comes from inside the
 * listener. The desktop form asks the same question but opens nothing and writes log lines
 * instead.
 */
#include <gtest/gtest.h>

#include "engine/platform/WebView.h"

namespace {

using engine::ScriptedWebView;
using engine::WebViewEvent;

// The support page's rule: its close signal is examined and refused, then the view is closed.
struct SupportPage {
    explicit SupportPage(engine::WebView& v) : view(v) {}
    engine::WebView& view;
    int closeRequests = 0;
    std::vector<std::string> errors;
    // The lambda keeps a pointer to this object, so the page must stay where it is, and alive, for
    // as long as the view may raise events.
    void attach() {
        view.setListener([this](const WebViewEvent& e) {
            if (e.type == WebViewEvent::Type::Failed) {
                errors.push_back(e.errorMessage);
                // Closes the view while it is still delivering the event, which the view has to
                // withstand.
                view.close();
                return true;
            }
            // Searches the whole address, so the signal is found wherever it stands in the url.
            if (e.type == WebViewEvent::Type::Loading && e.url.find("velkin:close") != std::string::npos) {
                ++closeRequests;
                return false;
            }
            return true;
        });
    }
};

TEST(WebView, RefusesTheCloseSignalAndLoadsTheRest) {
    ScriptedWebView view;
    SupportPage page(view);
    page.attach();
    using Step = ScriptedWebView::Step;
    view.script({Step::link("https://game/get/app/faq/"), Step::link("velkin:close"),
                 Step::link("https://game/after/")});
    view.open("https://game/get/app/webviewsupport/dev1/", {10, 25, 700, 700});
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(view.url(), "https://game/get/app/webviewsupport/dev1/");
    EXPECT_EQ(view.rect().width, 700);

    view.update();
    view.update();
    // The first update loads the faq page and the second meets the close signal, which the
    // listener refuses.
    EXPECT_EQ(page.closeRequests, 1);
    EXPECT_EQ(view.url(), "https://game/get/app/faq/");  // the refused page never showed
    EXPECT_EQ(view.refused(), std::vector<std::string>{"velkin:close"});
    view.close();
    view.update();  // closed: the rest of the script waits
    // Of three steps two were played, leaving one. The loaded list holds the opening page and the
    // faq, not the refused address.
    EXPECT_EQ(view.stepsLeft(), 1u);
    EXPECT_EQ(view.loaded().size(), 2u);
}

TEST(WebView, FailedLoadClosesFromInsideTheListener) {
    ScriptedWebView view;
    SupportPage page(view);
    page.attach();
    view.script({ScriptedWebView::Step::failure("https://game/x/", "offline"),
                 ScriptedWebView::Step::link("https://game/never/")});
    view.open("https://game/start/", {});
    view.update();
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(page.errors, std::vector<std::string>{"offline"});
    // A closed view turns down navigation, just as it plays no further steps.
    EXPECT_FALSE(view.navigate("https://game/never/"));
}

TEST(WebView, DesktopFormOpensNothingAndLogs) {
    std::vector<std::string> log;
    engine::DesktopWebView view([&](const std::string& l) { log.push_back(l); });
    view.setListener([](const WebViewEvent& e) { return e.url != "velkin:close"; });
    view.open("https://game/support/", {});
    EXPECT_FALSE(view.navigate("velkin:close"));
    view.close();
    // Opening writes two lines, one for the view and one for its first page. The refused
    // navigation writes none.
    EXPECT_EQ(log, (std::vector<std::string>{"webview open https://game/support/",
                                             "webview load https://game/support/", "webview close"}));
}

}  // namespace
