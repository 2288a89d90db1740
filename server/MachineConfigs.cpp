/*
 * Turns the operator's JSON into a checked table of machine configurations and answers lookups
 * from it. fromFile reads and parses the file, then hands the document to fromJson, which checks
 * an entry's name and contents before storing it. Each configuration is kept twice, as JSON in
 * all_ and as finished text in replies_, and the two lookups try the app's own entry first, then
 * "*".
 */
#include "server/MachineConfigs.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "server/Input.h"
#include "utilities/JsonParse.h"

namespace slots_server {

namespace {

void checkConfig(const std::string& app, const nlohmann::json& c) {
    // Always throws, so the code after a failed test never runs and each later check may rely on
    // the earlier ones.
    auto bad = [&](const std::string& what) {
        throw std::runtime_error("machine configuration of \"" + app + "\": " + what);
    };
    if (!c.is_object()) bad("not a JSON object");
    if (auto f = c.find("forceUpdate"); f != c.end() && !f->is_boolean() && !f->is_null())
        bad("forceUpdate must be true, false or null");
    if (auto p = c.find("promoteApps"); p != c.end()) {
        if (!p->is_object()) bad("promoteApps must be an object");
        for (const char* key : {"packageID", "image", "filename", "popupText"})
            if (auto m = p->find(key); m != p->end() && !m->is_string())
                bad(std::string("promoteApps.") + key + " must be text");
    }
    if (auto ads = c.find("ads"); ads != c.end()) {
        if (!ads->is_object()) bad("ads must be an object");
        for (const auto& [account, kinds] : ads->items()) {
            if (!kinds.is_object()) bad("ads." + account + " must be an object");
            for (const auto& [kind, weights] : kinds.items()) {
                if (!weights.is_object()) bad("ads." + account + "." + kind + " must be an object");
                // The type test comes first, so get() is reached only with an integer. 50.0 is
                // stored as a float and refused; an unsigned value too large for int64_t turns
                // negative in the conversion and is refused as below 0.
                for (const auto& [network, weight] : weights.items())
                    if (!weight.is_number_integer() || weight.get<int64_t>() < 0 ||
                        weight.get<int64_t>() > 100)
                        bad("ads." + account + "." + kind + "." + network +
                            " must be a whole number from 0 to 100");
            }
        }
    }
}

}  // namespace

MachineConfigs MachineConfigs::fromJson(const nlohmann::json& all) {
    if (!all.is_object())
        throw std::runtime_error("the machine configurations must be a JSON object keyed by app");
    MachineConfigs m;
    m.fromFile_ = true;
    for (const auto& [app, config] : all.items()) {
        if (app != "*") {
            // Rejected is turned into a std::runtime_error here, the type fromFile catches to put
            // the path in front.
            try {
                checkApp(app);
            } catch (const Rejected&) {
                throw std::runtime_error("\"" + app +
                                         "\" is not an app segment (lower-case letters, digits, - and _)");
            }
        }
        checkConfig(app, config);
        m.replies_[app] = config.dump();
    }
    m.all_ = all;
    return m;
}

MachineConfigs MachineConfigs::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    const auto all = boundedJson(text.str(), std::numeric_limits<size_t>::max());
    if (!all)
        throw std::runtime_error(path + " is not valid JSON (or nests deeper than " +
                                 std::to_string(slots::kMaxJsonDepth) + " levels)");
    try {
        return fromJson(*all);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

bool MachineConfigs::knowsApp(const std::string& app) const {
    // Without a file the first test already answers true; with one, an app that has no entry is
    // known only if "*" exists.
    return !fromFile_ || replies_.contains(app) || replies_.contains("*");
}

const nlohmann::json* MachineConfigs::configFor(const std::string& app) const {
    // The pointer refers into all_, so it is good only while this object lives unchanged.
    if (auto it = all_.find(app); it != all_.end()) return &*it;
    if (auto it = all_.find("*"); it != all_.end()) return &*it;
    return nullptr;
}

const std::string* MachineConfigs::replyFor(const std::string& app) const {
    if (auto it = replies_.find(app); it != replies_.end()) return &it->second;
    if (auto it = replies_.find("*"); it != replies_.end()) return &it->second;
    return nullptr;
}

}  // namespace slots_server
