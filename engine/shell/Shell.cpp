// Two shells share one shape. The windowed one maps SDL's events onto the runtime (mouse as touch in
// canvas units, Escape as "back", window close as exit, minimise/restore as suspend/resume) and runs
// frames on the steady clock at the display's rate, drawing only the frames that would look different
// from the last one drawn and sleeping (or waiting for vsync) between frames. The headless one runs the
// driver's script on the virtual clock, draws offscreen only when a screenshot is asked for, and records
// sounds so that the script can dump them. The platform services follow the same split: the desktop forms for
// a window (the ad networks' desktop forms draw labelled test adverts), the recording forms (logging the
// same lines) and the ad networks' scripted forms for a script. Both hand
// the renderer's font metrics to the runtime's stage, so layout is the same in each. The renderer
// draws from the runtime's assets, so it is made after the runtime and goes before it. Built for a
// browser (emscripten), the windowed shell draws in the page's canvas on the page's animation frame,
// with the browser's forms of files, HTTP, web view, notifications and the life cycle (BrowserPlatform).
#include "engine/shell/Shell.h"

#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#ifdef __EMSCRIPTEN__
#include "engine/net/FetchHttpClient.h"
#else
#include "engine/net/CurlHttpClient.h"
#endif
#include "engine/platform/AdStandIns.h"
#include "engine/platform/StderrCapture.h"
#include "engine/render/FramePacer.h"
#include "engine/render/Geometry.h"
#include "engine/render/SdlRenderer.h"
#if SLOTS_HAVE_WEBKIT
#include "engine/shell/NativeWebView.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/shell/BrowserPlatform.h"
#endif

namespace engine {

namespace {

namespace fs = std::filesystem;

LogSink standardLog() {
    return [](const std::string& line) { std::clog << line << "\n"; };
}

// SDL_image does not report a write that fails when its file is closed (a full disk, /dev/full), so
// the picture is made in a private temporary file, checked to be a whole PNG, and its bytes are then
// copied to the asked-for path with every write and the close checked.
bool savePng(SdlRenderer& renderer, const std::string& path) {
    std::error_code ec;
    std::string temp = (fs::temp_directory_path(ec) / "slots-shot-XXXXXX").string();
    const int tempFd = ::mkstemp(temp.data());
    if (tempFd < 0) return false;
    ::close(tempFd);
    std::vector<char> bytes;
    if (renderer.capturePng(temp)) {
        std::ifstream in(temp, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(temp, ec);
    // A PNG ends with its empty IEND chunk: its length (0), its type and its CRC.
    static constexpr std::array<unsigned char, 12> kEnd{0,   0,   0,    0,    'I',  'E',
                                                        'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (bytes.size() < kEnd.size() ||
        std::memcmp(bytes.data() + bytes.size() - kEnd.size(), kEnd.data(), kEnd.size()) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed;
}

Backends makeBackends(const ShellOptions& o, std::unique_ptr<AudioDevice> audio) {
    Backends b;
    b.files = std::make_unique<Files>(o.resources, o.documents);
    b.device = std::make_unique<DeviceInfo>(desktopDeviceInfo(o.appName, o.appVersion));
    if (!o.deviceId.empty()) b.device->setIdentifier(o.deviceId);
    if (!o.platform.empty()) b.device->setPlatform(o.platform);
    b.device->setSimulator(o.simulator);
    b.audio = std::move(audio);
#ifdef __EMSCRIPTEN__
    b.http = std::make_unique<FetchHttpClient>();
#else
    b.http = std::make_unique<CurlHttpClient>();
#endif
    const LogSink log = o.log ? o.log : standardLog();
    b.webView = std::make_unique<DesktopWebView>(log);
    b.log = log;
    return b;
}

// A window stands in for the phone: the desktop forms of the platform services.
Backends windowBackends(const ShellOptions& o, SDL_Window* window) {
    // The sound libraries' complaints go to the game log; the player hears of a missing device once.
    SdlMixerAudio::Options sound;
    sound.log = o.log ? o.log : standardLog();
    sound.notice = [log = sound.log](const std::string& line) {
        std::cerr << "slots: " << line << std::endl;
        log(line);
    };
#ifdef __EMSCRIPTEN__
    // In a browser page: its own files, HTTP, frame, notifications and life cycle.
    (void)window;
    Backends b;
    useBrowserPlatform(b, o.appName, o.appVersion, sound.log);
    if (!o.deviceId.empty()) b.device->setIdentifier(o.deviceId);
    if (!o.platform.empty()) b.device->setPlatform(o.platform);
    b.audio = std::make_unique<SdlMixerAudio>(sound);
    b.adNetworks = adStandIns(AdStandIn::Form::Desktop, b.log);
    return b;
#else
    Backends b = makeBackends(o, std::make_unique<SdlMixerAudio>(sound));
#if SLOTS_HAVE_WEBKIT
    // A real page where GTK can open the display; the drawn stand-in otherwise. The page's window
    // lies over the game's where the page's canvas rectangle is, as the letterbox puts it.
    auto place = [window](const WebRect& r) -> std::optional<ScreenRect> {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        SDL_GetWindowSize(window, &ww, &wh);
        if (ww <= 0 || wh <= 0) return std::nullopt;
        const Letterbox box = Letterbox::forOutput(ww, wh);
        return ScreenRect{wx + static_cast<int>(box.offsetX + r.x * box.scale),
                          wy + static_cast<int>(box.offsetY + r.y * box.scale),
                          static_cast<int>(r.width * box.scale), static_cast<int>(r.height * box.scale)};
    };
    if (auto page = NativeWebView::create(b.log, place)) b.webView = std::move(page);
#else
    (void)window;
#endif
    useDesktopPlatform(b);
    b.adNetworks = adStandIns(AdStandIn::Form::Desktop, b.log);
    return b;
#endif
}

// A script is a test run: recorded sound and toasts for its dumps, the recording forms of the other
// services (writing the desktop's lines to the log) and, left empty, the runtime's scripted networks.
Backends headlessBackends(const ShellOptions& o, std::unique_ptr<AudioDevice> audio,
                          RecordingToasts*& toasts) {
    Backends b = makeBackends(o, std::move(audio));
    b.toasts = [&toasts](const PlatformTime& t) {
        auto made = std::make_unique<RecordingToasts>(t.nowMs);
        toasts = made.get();
        return made;
    };
    b.storePopup = std::make_unique<RecordingStorePopup>(b.log);
    b.switches = std::make_unique<RecordingSystemSwitches>(b.log);
    b.installReporter = std::make_unique<RecordingInstallReporter>(b.log);
    return b;
}

std::string keyName(SDL_Keycode k) {
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "back";
    if (k == SDLK_KP_ENTER) return "return";
    std::string name = SDL_GetKeyName(k);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class WindowShell final : public Shell {
  public:
    WindowShell(const ShellOptions& o, SDL_Window* window)
        : window_(window),
          rt_(Runtime::Mode::RealTime, o.seed ? o.seed : 1, windowBackends(o, window)),
          renderer_(SdlRenderer::forWindow(window, rt_.assets())) {
        if (renderer_) rt_.stage().setTextMeasurer(&renderer_->textMeasurer());
        if (renderer_) renderer_->setBandLayer(&rt_.bandLayer());
        followWindowSize();
    }
    ~WindowShell() override {
        rt_.stage().setTextMeasurer(nullptr);
        renderer_.reset();
        SDL_DestroyWindow(window_);
    }
    bool canDraw() const { return renderer_ != nullptr; }
    Runtime& runtime() override { return rt_; }
    Driver* driver() override { return nullptr; }
    bool screenshot(const std::string& path) override { return savePng(*renderer_, path); }

    int run() override {
#ifdef __EMSCRIPTEN__
        // The browser's animation frame drives the loop; nothing in a frame waits or sleeps. The
        // call does not come back: the page keeps the program (and this shell) alive.
        followPageLifecycle(rt_, [this] { renderer_->invalidate(); });
        emscripten_set_main_loop_arg(
            [](void* self) { static_cast<WindowShell*>(self)->browserFrame(); }, this, 0, 1);
        return 0;
#endif
        FramePacer pacer(FramePacer::periodForRefreshRate(refreshRate()));
        const bool vsync = renderer_->presentsWithVsync();
        while (!rt_.exitRequested()) {
            pumpEvents();
            const double start = rt_.now();
            rt_.frameAt(start);
            // Only a frame that would look different is drawn; an idle machine costs its frame
            // steps and nothing more.
            const bool drew = renderer_->drawIfChanged(rt_.stage().root());
            if (drew) rt_.device().setTextureMemoryUsed(renderer_->textureMemoryBytes());
            const double next = pacer.nextFrameAt(start, rt_.now(), drew && vsync);
            if (const double wait = next - rt_.now(); wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
        }
        return 0;
    }

  private:
#ifdef __EMSCRIPTEN__
    void browserFrame() {
        if (rt_.exitRequested()) {
            emscripten_cancel_main_loop();
            return;
        }
        pumpEvents();
        rt_.frameAt(rt_.now());
        if (renderer_->drawIfChanged(rt_.stage().root()))
            rt_.device().setTextureMemoryUsed(renderer_->textureMemoryBytes());
    }
#endif
    // The band below the canvas is the window's shape's: the banner moves with every resize.
    void followWindowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        rt_.setBand(Letterbox::forOutput(w, h).band);
    }

    int refreshRate() const {
        SDL_DisplayMode mode{};
        return SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    }

    void pumpEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    rt_.exit();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION: {
                    if (e.type == SDL_MOUSEMOTION && !mouseDown_) break;
                    const int mx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
                    const int my = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
                    const Point p = renderer_->windowToCanvas(mx, my);
                    const TouchPhase phase = e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began
                                             : e.type == SDL_MOUSEBUTTONUP ? TouchPhase::Ended
                                                                           : TouchPhase::Moved;
                    if (e.type == SDL_MOUSEBUTTONDOWN) mouseDown_ = true;
                    if (e.type == SDL_MOUSEBUTTONUP) {
                        if (!mouseDown_) break;
                        mouseDown_ = false;
                    }
                    rt_.touch(phase, p.x, p.y);
                    break;
                }
                case SDL_KEYDOWN:
                    // Editing keys act as they go down and repeat while held, as in any text box.
                    if (isEditingKey(e.key.keysym.sym) && rt_.textInputActive()) {
                        rt_.key(keyName(e.key.keysym.sym));
                        editingKeyDown_ = true;
                    }
                    break;
                case SDL_KEYUP:
                    if (isEditingKey(e.key.keysym.sym) && editingKeyDown_) {
                        editingKeyDown_ = false;
                        break;
                    }
                    rt_.key(keyName(e.key.keysym.sym));
                    break;
                case SDL_TEXTINPUT:
                    rt_.typeText(e.text.text);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    // The GPU dropped the canvas texture: only the next frame drawn whole brings it back.
                    renderer_->invalidate();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) rt_.suspend();
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED) rt_.resume();
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) followWindowSize();
                    // The window's pixels are the system's to lose (uncovered, resized, restored):
                    // the next frame is drawn whether or not the game changed.
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                        renderer_->invalidate();
                    break;
                default:
                    break;
            }
        }
        // The system's text input (and on a touch screen its keyboard) is on exactly while a text
        // field has the keyboard, so typing elsewhere never produces text events.
        const bool wanted = rt_.textInputActive();
        if (wanted != textInput_) {
            textInput_ = wanted;
            if (wanted)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
    }
    static bool isEditingKey(SDL_Keycode k) {
        return k == SDLK_BACKSPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER;
    }

    SDL_Window* window_;
    Runtime rt_;
    std::unique_ptr<SdlRenderer> renderer_;
    bool mouseDown_ = false;
    bool textInput_ = true;  // SDL starts with text input on; the first frame turns it off
    bool editingKeyDown_ = false;
};

class HeadlessShell final : public Shell {
  public:
    explicit HeadlessShell(const ShellOptions& o)
        : HeadlessShell(o, std::make_unique<RecordingAudio>(true)) {}

  private:
    HeadlessShell(const ShellOptions& o, std::unique_ptr<RecordingAudio> audio)
        : script_(o.script),
          recording_(audio.get()),
          rt_(Runtime::Mode::Virtual, o.seed ? o.seed : 1, headlessBackends(o, std::move(audio), toasts_)),
          // No window and no sound device: the software canvas needs no display at all.
          renderer_(SdlRenderer::offscreen(rt_.assets())),
          driver_(rt_, std::cout) {
        if (renderer_) rt_.stage().setTextMeasurer(&renderer_->textMeasurer());
        // No band unless the run names an output size; screenshots are the canvas either way.
        if (o.windowWidth > 0 && o.windowHeight > 0)
            rt_.setBand(Letterbox::forOutput(o.windowWidth, o.windowHeight).band);
        driver_.setScreenshot([this](const std::string& path) { return screenshot(path); });
        driver_.setAlertAnswer([this](int button) { return rt_.alerts().answer(button); });
        driver_.addDump("toasts", [this](std::ostream& out) {
            for (auto& t : toasts_->texts()) out << t << "\n";
        });
        driver_.addDump("sounds", [this](std::ostream& out) {
            for (auto& l : recording_->log()) out << l << "\n";
        });
        driver_.addDump("http", [this](std::ostream& out) {
            for (auto& l : rt_.http().log().lines()) out << l << "\n";
        });
    }

  public:
    ~HeadlessShell() override {
        rt_.stage().setTextMeasurer(nullptr);
        renderer_.reset();
    }
    Runtime& runtime() override { return rt_; }
    Driver* driver() override { return &driver_; }
    bool screenshot(const std::string& path) override {
        if (!renderer_) return false;
        renderer_->draw(rt_.stage().root());
        rt_.device().setTextureMemoryUsed(renderer_->textureMemoryBytes());
        return savePng(*renderer_, path);
    }
    int run() override {
        if (script_.empty()) {
            driver_.ensureStarted();
            rt_.advance(1000.0 / 60);  // one frame: the cold-start measure
            driver_.finish(std::cerr);
            return 0;
        }
        if (script_ == "-") return driver_.run(std::cin, std::cerr);
        // A folder opens like a file but reads as nothing: it would pass as an empty script.
        std::error_code ec;
        if (fs::is_directory(script_, ec)) {
            std::cerr << "slots: the script " << script_ << " is a folder, not a file\n";
            return 2;
        }
        std::ifstream in(script_);
        if (!in) {
            std::cerr << "slots: cannot read the script " << script_ << "\n";
            return 2;
        }
        return driver_.run(in, std::cerr);
    }

  private:
    std::string script_;
    RecordingAudio* recording_;          // owned by the runtime
    RecordingToasts* toasts_ = nullptr;  // owned by the runtime, made while it is built
    Runtime rt_;
    std::unique_ptr<SdlRenderer> renderer_;
    Driver driver_;
};

}  // namespace

std::unique_ptr<Shell> Shell::create(const ShellOptions& o, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(o.resources, ec)) {
        error = "the resource folder " + o.resources + " does not exist";
        return nullptr;
    }
    fs::create_directories(o.documents, ec);
    if (!fs::is_directory(o.documents, ec)) {
        error = "cannot use the documents folder " + o.documents;
        return nullptr;
    }
    if (o.headless) return std::make_unique<HeadlessShell>(o);
#ifdef __EMSCRIPTEN__
    // The page's canvas, sized by the page (it fills the viewport); the renderer letterboxes into it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot draw in the page: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Window* page = SDL_CreateWindow(o.appName.c_str(), 0, 0, 720, 1280,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!page) {
        error = std::string("cannot draw in the page: ") + SDL_GetError();
        return nullptr;
    }
    auto browser = std::make_unique<WindowShell>(o, page);
    if (!browser->canDraw()) {
        error = "cannot draw in the page";
        return nullptr;
    }
    return browser;
#endif
#if defined(__GLIBC__)
    // A window's textures come and go in blocks of a few hundred kilobytes (a counted-up number makes
    // one a frame). glibc would move the threshold for mapping blocks of their own up past them after
    // the first is freed, and then they fragment the heap, which never shrinks; kept at its default,
    // each freed texture goes straight back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool displayNamed = (x11 && *x11) || (wayland && *wayland);
    // SDL tries each way of showing a window; those that are not there (Wayland without its runtime
    // folder) say so on standard error. The game log takes that; the player gets our own message.
    StderrCapture quiet;
    const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const LogSink log = o.log ? o.log : standardLog();
    for (const std::string& line : quiet.finish()) log("video: " + line);
    if (!videoUp) {
        error = displayNamed ? std::string("cannot open a window: ") + SDL_GetError() : kNoDisplay;
        return nullptr;
    }
    // With no display SDL falls back to a driver that shows nothing, and the game would wait for ever
    // for input that cannot come. A driver asked for by name (SDL_VIDEODRIVER) is the caller's choice.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* chosen = SDL_GetCurrentVideoDriver();
    const bool showsNothing =
        chosen && (std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "dummy") == 0);
    if (showsNothing && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = kNoDisplay;
        return nullptr;
    }
    SDL_DisplayMode mode{};
    int screenH = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) screenH = mode.h;
    const WindowSize size = o.windowWidth > 0 && o.windowHeight > 0
                                ? WindowSize{o.windowWidth, o.windowHeight}
                                : WindowSize::opening(screenH);
    SDL_Window* window =
        SDL_CreateWindow(o.appName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                         size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    auto shell = std::make_unique<WindowShell>(o, window);  // owns the window from here
    if (!shell->canDraw()) {
        error = "cannot draw into the window";
        return nullptr;
    }
    return shell;
}

}  // namespace engine
