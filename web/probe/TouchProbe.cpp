// A small program of the engine alone for the browser: it draws a few shapes and a text, follows
// the pointer (the first finger or the mouse), keeps its count of touches in the documents folder
// and asks the page's own server for /probe.txt. The browser test reads what it saw from
// window.slotsProbe, which it updates every frame.
#include <emscripten/emscripten.h>

#include <iostream>
#include <string>

#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/shell/BrowserPlatform.h"
#include "engine/shell/Shell.h"

namespace {

struct Probe {
    int touches = 0;      // this visit
    int kept = 0;         // every visit, as read back from the documents folder
    int saves = 0;        // saves that succeeded
    int httpStatus = -1;  // -1: no reply yet; 0: transport error
    std::string httpBody;
    double x = 0, y = 0;  // the last touch, canvas units
    int suspends = 0, resumes = 0;
    bool pageOpen = false;  // the support page's frame
    std::string refused;    // the last load the probe refused
    std::string deviceId;
    std::string replies;  // "path status" or "path error: why", one a line, in the order they came
};

void publish(const Probe& p, uint64_t frames) {
    // The object is in parentheses: its commas would otherwise split the macro's argument.
    EM_ASM(window.slotsProbe = ({touches: $0, kept: $1, saves: $2, httpStatus: $3, httpBody: UTF8ToString($4),
                                 x: $5, y: $6, frames: $7, suspends: $8, resumes: $9, pageOpen: !!$10,
                                 refused: UTF8ToString($11), deviceId: UTF8ToString($12),
                                 replies: UTF8ToString($13)}),
           p.touches, p.kept, p.saves, p.httpStatus, p.httpBody.c_str(), p.x, p.y, static_cast<double>(frames),
           p.suspends, p.resumes, p.pageOpen, p.refused.c_str(), p.deviceId.c_str(),
           p.replies.c_str());
}

}  // namespace

int main() {
    engine::ShellOptions options;
    options.resources = engine::kBrowserResources;
    options.documents = engine::kBrowserDocuments;
    options.appName = "Slots probe";
    std::string error;
    static std::unique_ptr<engine::Shell> shell = engine::Shell::create(options, error);
    if (!shell) {
        std::cerr << "probe: " << error << "\n";
        return 1;
    }
    engine::Runtime& rt = shell->runtime();
    static Probe probe;
    probe.deviceId = rt.device().identifier();
    if (auto saved = rt.files().readDocument("probe.txt")) probe.kept = std::atoi(saved->c_str());

    engine::Group& root = rt.sceneLayer();
    auto& back = root.insert(std::make_unique<engine::Rect>(720, 1280));
    back.anchorX = back.anchorY = 0;
    back.fill = engine::Paint::vertical({0.1f, 0.2f, 0.5f, 1}, {0.5f, 0.1f, 0.3f, 1});
    auto& dot = root.insert(std::make_unique<engine::Circle>(60));
    dot.x = 360, dot.y = 640;
    dot.setFillColor(1, 0.85f, 0.2f);
    auto& label = root.insert(std::make_unique<engine::Text>("touch me", "system-bold", 48));
    label.x = 360, label.y = 200;
    label.align = engine::TextAlign::Center;

    auto show = [&label] {
        label.setText("touches " + std::to_string(probe.touches) + " / kept " + std::to_string(probe.kept));
    };
    show();
    const std::string origin = emscripten_run_script_string("location.origin");
    back.onTouch([&rt, &dot, show, origin](const engine::TouchEvent& e) {
        // A touch in the top strip opens the page; its close link closes it, as the game's support page.
        if (e.phase == engine::TouchPhase::Began && e.y < 100 && !rt.webView().isOpen()) {
            rt.webView().open(origin + "/support.html", {60, 200, 600, 800});
            probe.pageOpen = true;
        }
        dot.x = e.x, dot.y = e.y;
        probe.x = e.x, probe.y = e.y;
        if (e.phase == engine::TouchPhase::Began) {
            ++probe.touches;
            ++probe.kept;
            if (rt.files().writeDocumentAtomic("probe.txt", std::to_string(probe.kept))) ++probe.saves;
            show();
        }
        return true;
    });
    static engine::Scope scope;
    rt.onLifecycle(scope, [](engine::LifecycleEvent e) {
        if (e == engine::LifecycleEvent::Suspend) ++probe.suspends;
        if (e == engine::LifecycleEvent::Resume) ++probe.resumes;
    });
    rt.onFrame(scope, [&rt](const engine::FrameEvent&) { publish(probe, rt.frameCount()); });

    rt.webView().setListener([&rt](const engine::WebViewEvent& e) {
        if (e.type == engine::WebViewEvent::Type::Loading && e.url.rfind("velkin:", 0) == 0) {
            probe.refused = e.url;
            rt.webView().close();
            probe.pageOpen = false;
            return false;
        }
        return true;
    });

    engine::HttpRequest ping;
    ping.url = origin + "/probe.txt";
    ping.timeoutMs = 5000;
    rt.http().send(ping, [](const engine::HttpResponse& r) {
        probe.httpStatus = r.transportError ? 0 : r.status;
        probe.httpBody = r.body;
    });
    // The failure forms: a status that is not success is a reply; a time-out is not.
    for (auto [path, timeoutMs] : {std::pair{"/missing", 5000}, std::pair{"/slow", 300}}) {
        engine::HttpRequest request;
        request.url = origin + path;
        request.timeoutMs = timeoutMs;
        rt.http().send(request, [path = std::string(path)](const engine::HttpResponse& r) {
            probe.replies += path + (r.transportError ? " error: " + r.error : " " + std::to_string(r.status)) + "\n";
        });
    }
    return shell->run();
}
