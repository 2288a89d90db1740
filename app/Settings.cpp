#include "app/Settings.h"

namespace slots {

namespace {
void text(const nlohmann::ordered_json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}
}  // namespace

Settings Settings::fromJson(const nlohmann::ordered_json& j, std::string* error) {
    Settings s;
    if (!j.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return s;
    }
    s.overrideFrom(j);
    return s;
}

void Settings::overrideFrom(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return;
    text(j, "developerName", developerName);
    text(j, "appKey", appKey);
    text(j, "machineName", machineName);
    text(j, "gameServerUrl", gameServerUrl);
    text(j, "analyticsUrl", analyticsUrl);
    if (auto it = j.find("ads"); it != j.end() && it->is_object()) ads = *it;
    for (auto it = j.begin(); it != j.end(); ++it) raw[it.key()] = it.value();
}

}  // namespace slots
