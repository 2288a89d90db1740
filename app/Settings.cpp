#include "app/Settings.h"

#include "utilities/JsonFiles.h"

namespace slots {

namespace {
void text(const nlohmann::ordered_json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}
// Why a text does not decode: the parser's own message, or that it nests too deep. Keeps only the
// depth, so a deep file costs no memory or stack here either.
struct WhyNot {
    int depth = 0;
    bool tooDeep = false;
    std::string message;
    bool open() {
        if (++depth <= kMaxJsonDepth) return true;
        tooDeep = true;
        return false;
    }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return --depth, true; }
    bool end_array() { return --depth, true; }
    bool key(Json::string_t&) { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        message = e.what();
        return false;
    }
};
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
    // Read as the player store and the server's replies are: every later copy of the settings
    // recurses once per level, so a file nested deeper than any settings need is refused here.
    if (auto j = parseJson(text)) {
        if (!j->is_object()) {
            error = "not a JSON object";
            return std::nullopt;
        }
        return j;
    }
    // It did not decode: read it again for the reason, building nothing, so the depth costs nothing.
    WhyNot why;
    Json::sax_parse(text, &why, Json::input_format_t::json, /*strict=*/true);
    if (why.tooDeep) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels of lists and records";
        return std::nullopt;
    }
    // The library says "[json.exception.parse_error.101] parse error at line 3, column 1: ...".
    std::string said = why.message;
    const std::string at = "parse error at ";
    if (const auto p = said.find(at); p != std::string::npos) said = said.substr(p + at.size());
    // The part it quotes from the file may be long; the place is what matters.
    if (said.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(said[cut]) & 0xC0) == 0x80) --cut;  // whole letters
        said = said.substr(0, cut) + "\u2026";
    }
    error = "not valid JSON: " + said;
    return std::nullopt;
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
