// The C++ side of the browser's platform services. What needs the page (IndexedDB, the frame, the
// Notification API, page events) is in engine/shell/web/browser.js, reached through Module.slots;
// the page calls back through the few exported functions at the end. Everything runs on the page's
// one thread, between frames or inside them, as on the desktop.
#include "engine/shell/BrowserPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "engine/net/FetchHttpClient.h"
#include "engine/render/Geometry.h"

namespace engine {

namespace {

Runtime* gRuntime = nullptr;
std::function<void()> gRedraw;
BrowserNotifications* gNotifications = nullptr;
BrowserWebView* gWebView = nullptr;

// The next link the page followed in the frame, or nothing.
std::string takeLink() {
    const int n = EM_ASM_INT({
        const url = Module.slots.framePeekLink();
        return url === null ? -1 : lengthBytesUTF8(url);
    });
    if (n < 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    EM_ASM({ stringToUTF8(Module.slots.frameTakeLink(), $0, $1); }, out.data(), n + 1);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

BrowserFiles::BrowserFiles(std::string resourceDir, std::string documentsDir)
    : Files(std::move(resourceDir), std::move(documentsDir)) {}

bool BrowserFiles::documentsWritable() const {
    const bool ok = EM_ASM_INT({ return Module.slots.storeWritable() ? 1 : 0; }) != 0;
    return ok;
}

void BrowserFiles::documentsChanged() {
    EM_ASM({ Module.slots.storeFlush(); });
}

BrowserWebView::BrowserWebView(LogSink log) : log_(std::move(log)) {
    gWebView = this;
}

BrowserWebView::~BrowserWebView() {
    if (gWebView == this) gWebView = nullptr;
    EM_ASM({ Module.slots.frameClose(); });
}

void BrowserWebView::onOpened(const std::string& url) {
    if (log_) log_("webview open " + url);
}

void BrowserWebView::onLoaded(const std::string& url) {
    if (log_) log_("webview load " + url);
    EM_ASM({ Module.slots.frameShow(UTF8ToString($0)); }, url.c_str());
    update();
}

void BrowserWebView::onClosed() {
    if (log_) log_("webview close");
    EM_ASM({ Module.slots.frameClose(); });
}

void BrowserWebView::update() {
    if (!isOpen()) return;
    // The frame follows the canvas's letterbox as the page's size changes.
    const int w = EM_ASM_INT({ return Module.canvas ? Module.canvas.clientWidth : 0; });
    const int h = EM_ASM_INT({ return Module.canvas ? Module.canvas.clientHeight : 0; });
    if (w > 0 && h > 0) {
        const Letterbox box = Letterbox::forOutput(w, h);
        const WebRect r = rect();
        EM_ASM({ Module.slots.framePlace($0, $1, $2, $3); }, box.offsetX + r.x * box.scale,
               box.offsetY + r.y * box.scale, r.width * box.scale, r.height * box.scale);
    }
    // Links the page followed, one a frame: each may close the view.
    if (const std::string link = takeLink(); !link.empty()) navigate(link);
}

BrowserNotifications::BrowserNotifications(std::function<int64_t()> wallSeconds)
    : DesktopNotifications(wallSeconds), wall_(std::move(wallSeconds)) {
    gNotifications = this;
}

BrowserNotifications::~BrowserNotifications() {
    if (gNotifications == this) gNotifications = nullptr;
}

void BrowserNotifications::onScheduled(const Notification& n) {
    // The page keeps the delay on its own timer: a hidden page runs no frames.
    const double delayMs = 1000.0 * static_cast<double>(n.dueSeconds - (wall_ ? wall_() : 0));
    EM_ASM({ Module.slots.notifyLater($0, $1, UTF8ToString($2)); }, static_cast<double>(n.id), delayMs,
           n.alertText.c_str());
}

// The browser has no machine id to hash (every page would share one): a random identifier of its
// own, 16 hex digits as on the desktop, kept by the page's local storage (one a visit where it
// keeps nothing).
std::string browserDeviceId() {
    char id[17] = {};
    EM_ASM({ stringToUTF8(Module.slots.deviceId(), $0, 17); }, id);
    return id;
}

void useBrowserPlatform(Backends& b, const std::string& appName, const std::string& appVersion, LogSink log) {
    b.files = std::make_unique<BrowserFiles>(kBrowserResources, kBrowserDocuments);
    b.device = std::make_unique<DeviceInfo>(desktopDeviceInfo(appName, appVersion));
    if (const std::string id = browserDeviceId(); id.size() == 16) b.device->setIdentifier(id);
    // The system's wish for less motion, as the page's media query reads it at start.
    b.device->setPrefersReducedMotion(EM_ASM_INT({
        return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    }) != 0);
    b.http = std::make_unique<FetchHttpClient>();
    b.webView = std::make_unique<BrowserWebView>(log);
    b.log = log;
    useDesktopPlatform(b);
    b.notifications = [](const PlatformTime& t) { return std::make_unique<BrowserNotifications>(t.wallSeconds); };
}

namespace {
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!gRuntime) return EM_FALSE;
    if (e->hidden) {
        gRuntime->suspend();
    } else {
        gRuntime->resume();
        if (gRedraw) gRedraw();
    }
    return EM_TRUE;
}
}  // namespace

void followPageLifecycle(Runtime& rt, std::function<void()> redraw) {
    gRuntime = &rt;
    gRedraw = std::move(redraw);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    EM_ASM({ Module.slots.followPage(); });
}

}  // namespace engine

// Called by the page (browser.js).
extern "C" {

// The page is being left (closed, reloaded, navigated away): the app's exit, saves included.
EMSCRIPTEN_KEEPALIVE void slots_page_exit() {
    if (engine::gRuntime && !engine::gRuntime->exitRequested()) engine::gRuntime->exit();
}

// The browser's back gesture (or button).
EMSCRIPTEN_KEEPALIVE void slots_page_back() {
    if (engine::gRuntime) engine::gRuntime->key("back");
}

// Whether the notification is still to come (not delivered, not cancelled).
EMSCRIPTEN_KEEPALIVE int slots_notification_pending(double id) {
    if (!engine::gNotifications) return 0;
    for (const auto& n : engine::gNotifications->pending())
        if (static_cast<double>(n.id) == id) return 1;
    return 0;
}
}
