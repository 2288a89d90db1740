// The page's window is made when the view opens and destroyed when it closes. A close that the game
// asks for from inside a WebKit signal (its listener refusing the close link, or seeing a failed
// load) only hides the window there; the window is destroyed at the end of the next pump, outside
// every signal handler. A load the game itself starts (open) is marked, so that WebKit's policy
// question for it is not put to the listener a second time.
#include "engine/shell/NativeWebView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace engine {

struct NativeWebView::Native {
    GtkWidget* window = nullptr;
    NativeWebView* owner = nullptr;
    GtkWidget* view = nullptr;
    std::string ownLoad;    // the load the game started; WebKit's policy question for it is answered yes
    bool fromPage = false;  // navigate() was called for a load the page asked for
    bool destroyPending = false;
    ScreenRect placed;  // where the window was last put
};

namespace {

gboolean onDecidePolicy(::WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* n = static_cast<NativeWebView::Native*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;  // responses: WebKit's own answer
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !n->ownLoad.empty() && url == n->ownLoad) {
        n->ownLoad.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    n->fromPage = true;
    const bool allowed = n->owner->navigate(url);
    n->fromPage = false;
    // A page that asks for a new window gets the page in this one.
    if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !n->destroyPending)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && n->view && !n->destroyPending) {
        n->ownLoad = url;
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(n->view), url.c_str());
    }
    return TRUE;
}

gboolean onLoadFailed(::WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* n = static_cast<NativeWebView::Native*>(data);
    // A load we refused, or one that a newer load replaced, is no failure of the page.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return TRUE;
    n->owner->failLoad(uri ? uri : "", error && error->message ? error->message : "load failed");
    return TRUE;  // no error page: the game says what went wrong
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* n = static_cast<NativeWebView::Native*>(data);
    n->owner->close();  // the player closed the page's window: as if the page had closed
    return TRUE;        // destroyed by us, at the end of the pump
}

}  // namespace

std::unique_ptr<NativeWebView> NativeWebView::create(LogSink log, Placement place) {
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    return std::unique_ptr<NativeWebView>(new NativeWebView(std::move(log), std::move(place)));
}

NativeWebView::NativeWebView(LogSink log, Placement place)
    : log_(std::move(log)), place_(std::move(place)), native_(std::make_unique<Native>()) {
    native_->owner = this;
}

NativeWebView::~NativeWebView() {
    setListener(nullptr);
    destroyWindow();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void NativeWebView::destroyWindow() {
    if (native_->window) gtk_widget_destroy(native_->window);
    native_->window = nullptr;
    native_->view = nullptr;
    native_->ownLoad.clear();
    native_->destroyPending = false;
}

void NativeWebView::onOpened(const std::string& url) {
    if (log_) log_("webview open " + url);
    if (native_->window) destroyWindow();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Support");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    if (auto r = place_ ? place_(rect()) : std::nullopt) {
        gtk_window_move(GTK_WINDOW(window), r->x, r->y);
        gtk_window_set_default_size(GTK_WINDOW(window), std::max(r->width, 100), std::max(r->height, 100));
        native_->placed = *r;
    } else {
        gtk_window_set_default_size(GTK_WINDOW(window), 480, 480);
    }
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), native_.get());
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), native_.get());
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), native_.get());
    native_->window = window;
    native_->view = view;
    gtk_widget_show_all(window);
}

void NativeWebView::onLoaded(const std::string& url) {
    if (log_) log_("webview load " + url);
    // The page's own loads are under way already; one the game asks for is started here.
    if (native_->fromPage || !native_->view) return;
    native_->ownLoad = url;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(native_->view), url.c_str());
}

void NativeWebView::onClosed() {
    if (log_) log_("webview close");
    if (!native_->window) return;
    gtk_widget_hide(native_->window);
    native_->destroyPending = true;
}

void NativeWebView::update() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (native_->destroyPending) destroyWindow();
    // The page follows the game's window when it is moved or resized.
    if (!native_->window || !place_) return;
    if (auto r = place_(rect())) {
        const ScreenRect& p = native_->placed;
        if (r->x == p.x && r->y == p.y && r->width == p.width && r->height == p.height) return;
        gtk_window_move(GTK_WINDOW(native_->window), r->x, r->y);
        gtk_window_resize(GTK_WINDOW(native_->window), std::max(r->width, 100), std::max(r->height, 100));
        native_->placed = *r;
    }
}

}  // namespace engine
