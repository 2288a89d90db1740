#include "engine/runtime/Driver.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/platform/AdStandIns.h"

namespace engine {

namespace {

// Cuts the line at its first '#', even in the middle of a word: `tap-id a#b` gives "tap-id" and
// "a". Without a '#', find gives npos and substr keeps the whole line. A blank or comment-only
// line gives an empty vector, which runLine takes as success.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A day of virtual time is the most one command may cover: longer runs are split into several waits,
// so that a typing slip (`wait 1e9`) stops the script instead of running it for hours.
constexpr double kMaxCommandMs = 24.0 * 60 * 60 * 1000;
// Wall-clock times a script may set: 1970 to the end of the year 9999, in whole seconds.
constexpr double kLatestEpoch = 253402300799.0;

// Too large is kept apart from not a number so that `wait 1e999` gets a message that fits it.
enum class Parsed { Number, NotANumber, TooLarge };

// Reads all of `s` as one number: "1e3" is 1000, while "12x" fails because strtod stops before its
// end. "1e999" overflows to infinity with ERANGE and is TooLarge; a typed "inf" is infinite
// without ERANGE and is NotANumber. Use `v` only when the result is Number.
Parsed number(const std::string& s, double& v) {
    if (s.empty()) return Parsed::NotANumber;
    // strtod sets errno but does not clear it; an ERANGE left from an earlier call would turn a
    // typed "inf" into TooLarge.
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || std::isnan(v)) return Parsed::NotANumber;
    // strtod also reports ERANGE for values too small to hold exactly; those read as (nearly) zero.
    if (std::isinf(v)) return errno == ERANGE ? Parsed::TooLarge : Parsed::NotANumber;
    return Parsed::Number;
}

// Both bounds are included. Callers check with this before casting to an integer type, since
// casting a double that is out of the type's range is undefined.
bool whole(double v, double lo, double hi) {
    return v >= lo && v <= hi && v == std::floor(v);
}

// Drops the decimals when the value is within 0.005 of a whole number and otherwise keeps one:
// 12.004 gives "12", 12.3 gives "12.3", and 12.04 gives "12.0".
std::string fmt(double v) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(std::abs(v - std::round(v)) < 0.005 ? 0 : 1) << v;
    return o.str();
}

// Escapes line breaks so that an object keeps to one line of the dump, whatever its text holds.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// Walks the tree depth first, two spaces of indent per level. An invisible object ends the walk
// there, so its children are left out even if they are visible themselves; one with alpha 0 is
// still listed.
void dumpObject(const DisplayObject& o, double parentAlpha, int depth, std::ostream& out) {
    if (!o.isVisible) return;
    // Alpha multiplies down the tree: a child at 0.5 in a group at 0.5 shows as alpha=25%.
    const double alpha = parentAlpha * o.alpha;
    out << std::string(depth * 2, ' ') << kindName(o.kind());
    if (!o.id.empty()) out << " id=" << o.id;
    if (o.kind() == DisplayKind::Text) out << " text=" << quoted(static_cast<const Text&>(o).text());
    if (o.kind() == DisplayKind::Image) out << " path=" << static_cast<const Image&>(o).path;
    if (o.kind() == DisplayKind::Sheet) {
        auto& s = static_cast<const SheetImage&>(o);
        out << " path=" << s.sheet().path << " frame=" << s.frame();
    }
    if (o.kind() != DisplayKind::Group) {
        const Bounds b = o.contentBounds();
        out << " rect=" << fmt(b.xMin) << "," << fmt(b.yMin) << "," << fmt(b.width()) << "x"
            << fmt(b.height());
    }
    out << " alpha=" << fmt(alpha * 100) << "%\n";
    if (auto* g = dynamic_cast<const Group*>(&o))
        for (auto& c : g->children()) dumpObject(*c, alpha, depth + 1, out);
}

// The scripted ad networks of the run, in name order; a network of another kind is left out.
std::vector<std::pair<std::string, AdStandIn*>> standIns(Runtime& rt) {
    std::vector<std::pair<std::string, AdStandIn*>> out;
    for (const std::string& name : rt.adNetworkNames())
        if (auto* s = dynamic_cast<AdStandIn*>(rt.adNetwork(name))) out.emplace_back(name, s);
    return out;
}

// "admob started cached=banner,interstitial loads=fill late=0 showing=none banner=down"
void dumpAds(Runtime& rt, std::ostream& out) {
    for (const auto& [name, s] : standIns(rt)) {
        std::string cached, loads;
        for (const std::string& t : s->adTypes()) {
            if (s->ready(t)) cached += (cached.empty() ? "" : ",") + t;
            const std::string f = s->fills(t) ? "fill" : "fail";
            // The first type sets the word, an equal one keeps it and a different one makes it
            // "mixed", which equals neither word and so stays: fill, fail, fill goes fill, mixed,
            // mixed.
            loads = loads.empty() || loads == f ? f : "mixed";
        }
        out << name << (s->started() ? " started" : " not-started") << " cached=" << (cached.empty() ? "none" : cached)
            << " loads=" << loads << " late=" << fmt(s->loadDelayMs())
            << " showing=" << s->showingFullScreen().value_or("none");
        // The banner state is printed only for a network that lists a "banner" type.
        for (const std::string& t : s->adTypes())
            if (t == "banner") out << " banner=" << (s->showingBanner() ? "up" : "down");
        out << "\n";
    }
}

}  // namespace

std::string Driver::shown(const std::string& text) {
    if (text.size() <= kShownBytes) return text;
    // The early return guarantees more than kShownBytes bytes, so text[cut] is in range. If a
    // two-byte character fills bytes 79 and 80, byte 80 is a continuation byte, the cut moves back
    // to 79 and the character is dropped whole.
    size_t cut = kShownBytes;
    // Never split a UTF-8 character: back up to the start of the one the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "\u2026";
}

// Both references are kept, so the runtime and the stream must outlive the driver. The dump
// closures hold `this`: the driver has to stay where it is, and a copy's dumps would still read
// through the original.
Driver::Driver(Runtime& rt, std::ostream& out) : rt_(rt), out_(out) {
    addDump("tree", [this](std::ostream& o) { dumpTree(rt_.stage().root(), o); });
    addDump("overlay", [this](std::ostream& o) {
        const std::string name = rt_.scenes().overlayName();
        o << (name.empty() ? "none" : name) << "\n";
    });
    addDump("ads", [this](std::ostream& o) { dumpAds(rt_, o); });
    addDump("notifications", [this](std::ostream& o) {
        const auto pending = rt_.notifications().pending();
        if (pending.empty()) o << "none\n";
        for (const Notification& n : pending)
            o << n.id << " due " << n.dueSeconds << " " << n.alertText << "\n";
    });
}

// A name registered again replaces the earlier dump, the built-in ones included.
void Driver::addDump(const std::string& what, Dump fn) {
    dumps_[what] = std::move(fn);
}

// Starts at the root's children with alpha 1, so the root has no line of its own and its alpha and
// visibility do not count.
void Driver::dumpTree(Group& root, std::ostream& out) {
    for (auto& c : root.children()) dumpObject(*c, 1.0, 0, out);
}

// Runs one line and writes `error` only on failure. Apart from set-up commands, the game is
// started before the arguments are checked, so even a misspelt command starts it.
bool Driver::runLine(const std::string& line, std::string& error) {
    const auto w = words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    std::vector<double> n;
    // Demands exactly `count` arguments and leaves them in `n` in script order; `n` may be indexed
    // only after this has returned true.
    auto numbers = [&](size_t count) {
        if (w.size() != count + 1) {
            error =
                "'" + shown(cmd) + "' takes " + std::to_string(count) + " number" + (count == 1 ? "" : "s");
            return false;
        }
        n.clear();
        for (size_t i = 1; i <= count; ++i) {
            double v;
            switch (number(w[i], v)) {
                case Parsed::NotANumber:
                    // The comma operator assigns the message first and then returns false; the
                    // same form is used for errors throughout.
                    return error = "'" + shown(w[i]) + "' is not a number", false;
                case Parsed::TooLarge:
                    return error = "'" + shown(w[i]) + "' is too large", false;
                case Parsed::Number:
                    n.push_back(v);
                    break;
            }
        }
        return true;
    };
    auto word = [&](const char* what) {
        if (w.size() != 2) return error = "'" + shown(cmd) + "' takes one " + what, false;
        return true;
    };
    // Checks the upper limit only. Negative times pass, so each caller deals with those itself.
    auto duration = [&](double ms) {
        if (ms <= kMaxCommandMs) return true;
        error = "'" + cmd + "' covers at most 86400000 ms (a day of virtual time); split it into several";
        return false;
    };

    // Seed, clock and the ad networks' scripting set up the run the game starts into.
    const bool setsUp = cmd == "seed" || cmd == "now" || (cmd == "ad" && w.size() > 1 && w[1] != "close" &&
                                                          w[1] != "click");
    // `ad close` and `ad click` act on an advert that is showing, so unlike the other `ad` forms
    // they need a started game.
    if (!setsUp) ensureStarted();
    if (cmd == "seed") {
        // Read as an integer, not through a double: every 64-bit seed is exact.
        uint64_t seed = 0;
        bool ok = w.size() == 2;
        if (ok) {
            const char* last = w[1].data() + w[1].size();
            const auto [end, ec] = std::from_chars(w[1].data(), last, seed);
            // Overflow shows in `ec`, trailing characters in `end`: "12x" parses as 12 but stops
            // before `last` and is refused. A minus sign is refused too, as the type is unsigned.
            ok = ec == std::errc() && end == last;
        }
        if (!ok) return error = "'seed' takes one whole number from 0 to 18446744073709551615", false;
        // Once the game runs, or when there is no start function to pass it to, the seed goes
        // straight to the generator. Otherwise it is held for ensureStarted, and a later `seed`
        // line replaces it.
        if (started_ || !start_)
            rt_.random().seed(seed);
        else
            seed_ = seed;
    } else if (cmd == "now") {
        if (!numbers(1)) return false;
        if (!whole(n[0], 0, kLatestEpoch))
            return error = "'now' takes whole seconds since 1970, from 0 to 253402300799 (the end of 9999)",
                   false;
        rt_.wallClock().set(static_cast<int64_t>(n[0]));
    } else if (cmd == "wait") {
        if (!numbers(1)) return false;
        if (n[0] < 0) return error = "'wait' needs a time of 0 or more", false;
        if (!duration(n[0])) return false;
        // Frame by frame on virtual time alone: what the network has answered meanwhile is delivered
        // at the next frame, and nothing waits for what it has not. A game that closes itself ends it.
        const double end = rt_.now() + n[0];
        // (frameCount + 1) * kFrameMs is the time of the next frame, which is stepped only if it
        // falls within `end`; a wait too short to reach it steps nothing. The 1e-6 keeps rounding
        // from losing the last frame of a wait that ends exactly on one.
        while (!rt_.exitRequested() &&
               (static_cast<double>(rt_.frameCount()) + 1) * Runtime::kFrameMs <= end + 1e-6)
            rt_.stepFrame();
    } else if (cmd == "wait-replies") {
        double budget = kRepliesMs;
        if (w.size() != 1) {
            if (!numbers(1)) return false;
            if (!(n[0] >= 0 && n[0] <= kMaxRepliesMs))
                return error = "'wait-replies' waits from 0 to 600000 ms of real time", false;
            budget = n[0];
        }
        // The count of open requests is ignored: running out of time does not fail the script, and
        // finish names those still unanswered at the end.
        awaitReplies(budget);
    } else if (cmd == "ad") {
        if (!adCommand(w, error)) return false;
    } else if (cmd == "tap") {
        if (!numbers(2)) return false;
        rt_.tap(n[0], n[1]);
    } else if (cmd == "tap-id") {
        if (!word("object id")) return false;
        DisplayObject* o = rt_.stage().root().findById(w[1]);
        if (!o || !o->visibleOnCanvas())
            return error = "no visible object with id '" + shown(w[1]) + "'", false;
        // The tap is sent to a position, not to the object: bounds from x 100 to 180 are tapped at
        // x 140.
        const Bounds b = o->contentBounds();
        rt_.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    } else if (cmd == "hold-id") {
        // A finger kept still on the object's centre for MS: no move in between, as on a phone.
        if (w.size() != 3) return error = "'hold-id' takes an object id and a time in ms", false;
        DisplayObject* o = rt_.stage().root().findById(w[1]);
        if (!o || !o->visibleOnCanvas())
            return error = "no visible object with id '" + shown(w[1]) + "'", false;
        double ms = 0;
        if (number(w[2], ms) != Parsed::Number || ms < 0)
            return error = "'hold-id' takes an object id and a time in ms", false;
        if (!duration(ms)) return false;
        const Bounds b = o->contentBounds();
        // The point is worked out before the touch begins and `o` is not used afterwards, because
        // the frames stepped during the hold may move or remove the object. The touch ends where
        // it began, even when the game asks to exit meanwhile.
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        rt_.touch(TouchPhase::Began, x, y);
        const double end = rt_.now() + ms;
        while (!rt_.exitRequested() &&
               (static_cast<double>(rt_.frameCount()) + 1) * Runtime::kFrameMs <= end + 1e-6)
            rt_.stepFrame();
        rt_.touch(TouchPhase::Ended, x, y);
    } else if (cmd == "drag") {
        if (!numbers(5)) return false;
        if (!duration(n[4])) return false;
        // A negative time counts as 0 here, where `wait` and `hold-id` refuse it.
        rt_.drag(n[0], n[1], n[2], n[3], std::max(0.0, n[4]));
    } else if (cmd == "type") {
        // The rest of the line as the player would type it, spaces and '#' included.
        std::string text = line.substr(line.find_first_not_of(" \t"));
        // Works on the raw line, as `w` has lost the '#' part and the spacing. With no blank after
        // the command, find_first_of gives npos and min turns it into the length, so substr
        // returns an empty string instead of throwing.
        text = text.substr(std::min(text.size(), text.find_first_of(" \t")));
        // Only the one separating blank goes: `type  a #b` with two spaces types " a #b".
        if (!text.empty()) text.erase(0, 1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        if (text.empty()) return error = "'type' takes the text to type", false;
        if (!rt_.typeText(text)) return error = "no text field has the keyboard (tap one first)", false;
    } else if (cmd == "key") {
        if (!word("key name")) return false;
        rt_.key(w[1]);
    } else if (cmd == "suspend" || cmd == "resume" || cmd == "exit") {
        if (w.size() != 1) return error = "'" + cmd + "' takes no argument", false;
        if (cmd == "suspend") rt_.suspend();
        if (cmd == "resume") rt_.resume();
        // Both expressions belong to the `if`. exited_ records that the script asked for the exit,
        // which lets run tell it from a game that closed itself.
        if (cmd == "exit") rt_.exit(), exited_ = true;
    } else if (cmd == "notify") {
        // The player opens the earliest scheduled local notification now, without waiting for it.
        if (w.size() != 1) return error = "'notify' takes no argument", false;
        const auto pending = rt_.notifications().pending();
        if (pending.empty()) return error = "no local notification is scheduled", false;
        rt_.notifications().deliverDue(pending.front().dueSeconds);
        rt_.settle();
    } else if (cmd == "alert") {
        if (!numbers(1)) return false;
        // The upper bound keeps the cast to int below in range.
        if (!whole(n[0], 1, INT_MAX)) return error = "'alert' takes a button number: 1, 2, ...", false;
        if (!alert_ || !alert_(static_cast<int>(n[0])))
            return error = "no open alert has a button " + shown(w[1]), false;
        rt_.settle();
    } else if (cmd == "dump") {
        if (!word("thing to dump")) return false;
        auto it = dumps_.find(w[1]);
        if (it == dumps_.end()) {
            error = "cannot dump '" + shown(w[1]) + "'; one of:";
            for (auto& [k, _] : dumps_) error += " " + k;
            return false;
        }
        // Flushing puts the dump out before the next command runs.
        it->second(out_);
        out_.flush();
    } else if (cmd == "screenshot") {
        if (!word("file name")) return false;
        if (!screenshot_ || !screenshot_(w[1]))
            return error = "could not write the screenshot " + shown(w[1]), false;
    } else {
        error = "unknown command '" + shown(cmd) + "'";
        return false;
    }
    return true;
}

// Does its work once; later calls return at once. started_ is set before the start function is
// called, so a call made from inside it does not start the game again. The start function gets an
// empty optional when no seed was given.
void Driver::ensureStarted() {
    if (started_) return;
    started_ = true;
    if (start_)
        start_(seed_);
    else if (seed_)
        rt_.random().seed(*seed_);
    rt_.settle();
}

// `close` and `click` are matched before network names and act on every scripted network with a
// full-screen advert showing. The other forms script one named network and do not settle the
// runtime.
bool Driver::adCommand(const std::vector<std::string>& w, std::string& error) {
    const auto nets = standIns(rt_);
    if (w.size() >= 2 && (w[1] == "close" || w[1] == "click")) {
        // A plain `ad close` passes true to closeShown, `ad close early` passes false.
        const bool early = w.size() == 3 && w[1] == "close" && w[2] == "early";
        if (w.size() != 2 && !early)
            return error = w[1] == "close" ? "'ad close' takes nothing, or 'early'" : "'ad click' takes nothing",
                   false;
        bool any = false;
        for (const auto& [name, s] : nets) {
            if (!s->showingFullScreen()) continue;
            any = true;
            if (w[1] == "click")
                s->clickShown();
            else
                s->closeShown(!early);
        }
        if (!any) return error = "no full-screen advert is showing", false;
        rt_.settle();
        return true;
    }
    std::string names;
    for (const auto& [name, s] : nets) names += " " + name;
    if (w.size() < 3) return error = "'ad' takes a network and fill, fail or late MS; or close, or click", false;
    AdStandIn* net = nullptr;
    for (const auto& [name, s] : nets)
        if (name == w[1]) net = s;
    if (!net) return error = "no scripted ad network '" + shown(w[1]) + "'; one of:" + names, false;
    const std::string& what = w[2];
    if (what == "fill" || what == "fail") {
        if (w.size() != 3) return error = "'ad NETWORK " + what + "' takes nothing more", false;
        if (what == "fill")
            net->fillAll();
        else
            net->failAll();
    } else if (what == "late") {
        double ms = 0;
        // The word count is tested first, so w[3] is read only when it exists.
        if (w.size() != 4 || number(w[3], ms) != Parsed::Number || !(ms >= 0 && ms <= kMaxCommandMs))
            return error = "'ad NETWORK late' takes a time from 0 to 86400000 ms", false;
        net->setLoadDelay(ms);
    } else {
        return error = "'ad " + shown(w[1]) + "' takes fill, fail or late MS, not '" + shown(what) + "'", false;
    }
    return true;
}

// Each round waits for replies, delivers them and settles, then looks again, so requests sent by
// reply handlers are waited for within the same budget. Returns 0 when everything was answered in
// time.
size_t Driver::awaitReplies(double budgetMs) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double, std::milli>(budgetMs));
    HttpClient& http = rt_.http();
    while (http.inFlight() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        // Decided before the poll, so a round that finds the time used up still delivers what has
        // arrived before leaving. With a budget of 0 and a request in flight, that means one poll
        // and no waiting. Less than a millisecond left counts as none.
        const bool timeLeft = left > 0;
        if (timeLeft) http.waitForReplies(static_cast<int>(left));
        // What has come, and the requests its handlers send, which the next round waits for.
        http.poll();
        rt_.settle();
        if (!timeLeft) break;
    }
    return http.inFlight();
}

// Only reports: unanswered requests do not change what run returns.
void Driver::finish(std::ostream& err) {
    if (awaitReplies(kEndOfRunMs) == 0) return;
    const size_t left = rt_.http().inFlight();
    err << "slots: " << left << (left == 1 ? " request" : " requests") << " had no reply when the run ended:\n";
    for (const HttpLog::Entry& e : rt_.http().log().entries())
        if (!e.done) err << "  " << e.line() << "\n";
}

// Stops at the first failing line with 2, without the final wait for replies. The exit test comes
// before getline, so the line after an exit is still unread when the loop ends.
int Driver::run(std::istream& script, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    while (!exited() && std::getline(script, line)) {
        ++lineNo;
        std::string error;
        if (!runLine(line, error)) {
            err << "script line " << lineNo << ": " << error << "\n  > " << shown(line) << "\n";
            return 2;
        }
    }
    // The game closed itself (the debug console's reset does): the run ends there, as the app would.
    if (exited() && !exited_)
        while (std::getline(script, line))
            if (!words(line).empty()) {
                // One message is enough, and blank or comment lines do not cause it. lineNo is
                // still the last line played, as this loop does not count. The result stays 0.
                err << "script line " << lineNo << ": the game exited; the lines after it are not played\n";
                break;
            }
    // An empty script, or one with only set-up lines, has not started the game yet; it starts
    // here, before its requests are awaited.
    ensureStarted();
    finish(err);
    return 0;
}

}  // namespace engine
