// The desktop program: reads the options and starts a GameSession (the shell, window or headless
// driver, with everything the game wires to it), then runs it.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "game/GameSession.h"

namespace {

namespace fs = std::filesystem;

// Goes to standard error after a missing value or an unknown option, and heads the --help text. An
// option added to the loop in main needs its place here and in printHelp too.
const char* kUsage =
    "usage: slots [--headless [--script FILE]] [--documents DIR] [--resources DIR] [--platform android|ios]\n"
    "             [--simulator] [--device-id ID] [--server URL] [--analytics URL] [--settings FILE]\n"
    "             [--window WxH] [--seed N] [--help] [--version]\n";

void printHelp(const std::string& documents, const std::string& resources) {
    // The raw text is cut after each "default: " so that the path lands on that same line. A
    // closing bracket directly followed by a double quote would end the literal early.
    std::cout << kUsage << R"(
Plays the slot machine in a window: the mouse is the finger, Escape is the back key. With
--headless it runs with no window and no sound on a virtual clock, playing a script.

Options:
  --headless           no window, no sound, virtual time; without --script it starts and stops
  --script FILE        with --headless: the driver script to play ("-" reads standard input)
  --documents DIR      where the game keeps its saves (made when missing)
                       default: )"
              << documents << R"(
  --resources DIR      the game's read-only bundle (pictures, sounds, machines, settings.json)
                       default: )"
              << resources << R"(
  --settings FILE      build settings (JSON) read over the bundle's settings.json
  --platform NAME      android or ios: the phone the game plays as (default android)
  --simulator          report running in the phone's simulator
  --device-id ID       the device identifier the game reports and saves
  --server URL         the game server (or SLOTS_SERVER_URL); none is built in: without one the
                       game plays offline (scripts/run-game.sh gives it a local slots-server)
  --analytics URL      the analytics server (or SLOTS_ANALYTICS_URL); none is built in either
  --window WxH         the window's size, e.g. 540x1170 for a 9:19.5 phone; the default is a phone
                       with just room for the banner advert below the game (9:16 on a small screen).
                       With --headless, the output the run stands for (taps may reach its band)
  --seed N             start the window's game from this random seed (a whole number), so a
                       session can be played again draw for draw; a script sets its own (seed N)
  --version            print the version and stop
  -h, --help           print this and stop

Driver commands, one a line ('#' starts a comment):
  seed N               the game's random seed, a whole number (before the game starts)
  now SECONDS          the wall clock, whole seconds since 1970
  wait MS              let MS virtual milliseconds pass (at most 86400000, a day); what the network
                       answers meanwhile arrives at the next frame, nothing waits for it
  wait-replies [MS]    wait in real time (at most MS ms, 15000 when not given) until every request in
                       flight, and those their replies send, has its reply; virtual time stands still
  tap X Y              touch and release a point of the 720 x 1280 canvas
  tap-id ID            tap the middle of the visible object with that id (see dump tree)
  drag X1 Y1 X2 Y2 MS  touch, move over MS milliseconds (at most a day) and release
  key NAME             a key, e.g. back; backspace and return go to the text field being edited
  type TEXT            type the rest of the line (spaces and '#' too) into the text field being
                       edited (tap one first)
  suspend, resume      the app goes to the background and comes back
  notify               the player opens the earliest scheduled local notification, now
  exit                 the app is closed
  alert N              press button N (1, 2, ...) of the open native alert
  ad NETWORK fill      NETWORK (admob, applovin, chartboost, vungle) has an advert of each kind ready
                       now (when started) and its loads fill
  ad NETWORK fail      NETWORK drops what it has ready and its loads fail ("No fill")
  ad NETWORK late MS   NETWORK's loads settle MS virtual milliseconds after they are asked
  ad click             the player taps the full-screen advert that is showing
  ad close [early]     the player closes it (early: before a video's end, which earns no reward)
  dump WHAT            print one of: tree, store, toasts, log, sounds, http, overlay, notifications,
                       ads
  screenshot FILE      the canvas as a PNG file
The game starts at the first command other than seed, now and ad NETWORK. The run ends with the
script or when the game exits; requests still in flight then get 3 s to answer, and those that do not
are named on standard error. A bad line stops the run with the line named and exit status 2.

Saves: the documents folder holds the player record, gamestore.json (a record that cannot be read
is kept aside beside it, as gamestore.json.bad...), the analytics queue, cacheTable.json, a crash's
record until the next launch has sent it, crash.txt, and for a windowed run the game's log, slots.log.
To start afresh, delete the folder, or give a new, empty --documents folder.
)";
}

// "WxH" in whole screen points, each from 100 to 10000.
bool windowSize(const std::string& text, int& width, int& height) {
    // For "540x1170" the x is at 3, giving "540" and "1170". A second x, as in "540x11x70", stays
    // in the height and fails the digit test.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](const std::string& s, int& out) {
        // Five digits are enough for 10000, and the cap keeps std::stoi from overflowing. The
        // empty test covers "540x", whose right half is empty.
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        // Written before the range test, so "99x500" leaves 99 in width although the result is
        // false; the caller must not use the numbers after a failure.
        out = std::stoi(s);
        return out >= 100 && out <= 10000;
    };
    return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

// The first variable that is set and not empty decides: XDG_DATA_HOME=/data gives /data/slots,
// otherwise HOME=/home/p gives /home/p/.local/share/slots. With neither, the folder is relative to
// the directory the program was started in. The path is only composed here, not created.
std::string defaultDocuments() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/slots";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/slots";
    return "slots-documents";
}

std::string defaultResources(const char* argv0) {
    // Next to the program when installed; the source tree's bundle when run from a build folder.
    std::error_code ec;
    // Links are resolved first, so a program started through a symbolic link to /opt/slots/slots
    // looks in /opt/slots/resources, beside the real file. The error_code forms keep a file system
    // error from throwing; a folder that cannot be examined counts as absent.
    const fs::path beside = fs::weakly_canonical(fs::path(argv0), ec).parent_path() / "resources";
    if (fs::is_directory(beside, ec)) return beside.string();
    return SLOTS_RESOURCES_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    slots::LaunchOptions launch;
    engine::ShellOptions& o = launch.shell;
    o.resources = defaultResources(argv[0]);
    o.documents = defaultDocuments();
    // Copied before the loop can overwrite them, so "--documents /tmp/x --help" still prints the
    // default folder.
    const std::string defaultDocs = o.documents, defaultRes = o.resources;
    // Read before the arguments, so --server and --analytics win over the environment. An empty
    // address does not clear the one in the settings, because GameSession::start copies only
    // non-empty ones.
    if (const char* e = std::getenv("SLOTS_SERVER_URL")) launch.server = e;
    if (const char* e = std::getenv("SLOTS_ANALYTICS_URL")) launch.analytics = e;
    launch.args.assign(argv + 1, argv + argc);
    const std::vector<std::string>& args = launch.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands and moves i past it, so the loop does not read it
        // as an option: in "--seed 7 --headless" i goes from 0 to 1 here and the loop goes on at
        // 2. The reference a still names the option itself, which the message needs.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::cerr << a << " needs a value\n" << kUsage;
                // A return would leave only the lambda. No session exists yet, so nothing has to
                // be closed first.
                std::exit(2);
            }
            out = args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--script")
            value(o.script);
        else if (a == "--documents")
            value(o.documents);
        else if (a == "--resources")
            value(o.resources);
        else if (a == "--platform") {
            value(o.platform);
            if (o.platform != "android" && o.platform != "ios") {
                std::cerr << "--platform must be android or ios\n";
                return 2;
            }
        } else if (a == "--simulator")
            o.simulator = true;
        else if (a == "--device-id")
            value(o.deviceId);
        else if (a == "--server")
            value(launch.server);
        else if (a == "--analytics")
            value(launch.analytics);
        else if (a == "--settings")
            value(launch.settingsFile);
        else if (a == "--window") {
            std::string size;
            value(size);
            if (!windowSize(size, o.windowWidth, o.windowHeight)) {
                std::cerr << "--window takes a width and a height, e.g. 540x1170 (100 to 10000 each)\n";
                return 2;
            }
        } else if (a == "--seed") {
            std::string text;
            value(text);
            // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
            // 18446744073709551615, so std::stoull cannot go out of range. The digit test also
            // stops "-1", which std::stoull would accept and wrap to a huge number.
            if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
                std::cerr << "--seed takes a whole number\n";
                return 2;
            }
            // The field is an optional, so a seed of 0 still counts as given. GameSession::start
            // uses it only when the shell has no driver.
            launch.seed = std::stoull(text);
        } else if (a == "--help" || a == "-h") {
            // Acts as soon as it is reached: a bad option before it stops the run first, and
            // arguments after it are not looked at.
            printHelp(defaultDocs, defaultRes);
            return 0;
        } else if (a == "--version") {
            std::cout << "slots " << SLOTS_VERSION << "\n";
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Tested after the loop, so the two options may come in either order.
    if (!o.script.empty() && !o.headless) {
        std::cerr << "--script needs --headless\n";
        return 2;
    }

    std::string error;
    int status = 0;
    // The launch is moved away here, so o and args, which refer into it, must not be read
    // afterwards.
    auto session = slots::GameSession::start(std::move(launch), error, status);
    if (!session) {
        std::cerr << "slots: " << error << "\n";
        return status;
    }
    // The run's status is taken first; then session is destroyed, which closes the screens and
    // releases the app before the shell.
    return session->run();
}
