/*
 * Turns settings text into typed fields in two steps: parsing yields a JSON object or a readable
 * error, and overriding lays that object over the current values. Later sources win, so call order
 * sets precedence.
 */
#include "app/Settings.h"

namespace slots {

namespace {
// An absent key or a non-string leaves `out` untouched; an empty string that is present does
// replace it.
void text(const nlohmann::ordered_json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}
}  // namespace

// `error` is written only on failure, so a caller reusing the string must clear it first.
Settings Settings::fromJson(const nlohmann::ordered_json& j, std::string* error) {
    Settings s;
    if (!j.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return s;
    }
    s.overrideFrom(j);
    return s;
}

std::optional<nlohmann::ordered_json> Settings::parse(const std::string& text, std::string& error) {
    try {
        auto j = nlohmann::ordered_json::parse(text);
        if (!j.is_object()) {
            error = "not a JSON object";
            return std::nullopt;
        }
        return j;
    } catch (const nlohmann::json::parse_error& e) {
        // The library says "[json.exception.parse_error.101] parse error at line 3, column 1: ...".
        std::string why = e.what();
        const std::string at = "parse error at ";
        if (const auto p = why.find(at); p != std::string::npos) why = why.substr(p + at.size());
        // The part it quotes from the file may be long; the place is what matters.
        if (why.size() > 200) {
            // Stepping back over UTF-8 continuation bytes avoids splitting a letter: one filling
            // bytes 199 to 201 moves the cut to 199 and is dropped whole.
            size_t cut = 200;
            while (cut > 0 && (static_cast<unsigned char>(why[cut]) & 0xC0) == 0x80) --cut;  // whole letters
            why = why.substr(0, cut) + "\u2026";
        }
        error = "not valid JSON: " + why;
        return std::nullopt;
    }
}

void Settings::overrideFrom(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return;
    text(j, "developerName", developerName);
    text(j, "appKey", appKey);
    text(j, "machineName", machineName);
    text(j, "gameServerUrl", gameServerUrl);
    text(j, "analyticsUrl", analyticsUrl);
    text(j, "avatarUrl", avatarUrl);
    if (auto it = j.find("isDebug"); it != j.end() && it->is_boolean()) isDebug = it->get<bool>();
    if (auto it = j.find("memoryMeterMs"); it != j.end() && it->is_number()) {
        const double ms = it->get<double>();
        // A rejected number keeps the earlier period: -1 after 5000 leaves 5000.
        if (ms >= 0 && ms <= 3600000) memoryMeterMs = ms;  // beyond an hour (or not a period) it stays off
    }
    // Replaced whole, not merged: entries only the earlier object had are gone from `ads`.
    if (auto it = j.find("ads"); it != j.end() && it->is_object()) ads = *it;
    // Merged by top-level key, including unknown keys and values refused above, so `raw` can
    // differ from the typed fields.
    for (auto it = j.begin(); it != j.end(); ++it) raw[it.key()] = it.value();
}

}  // namespace slots
