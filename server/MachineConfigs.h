#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace slots_server {

// The operator's machine configurations, one JSON object per app segment, sent to the app's
// clients as they stand; the member "*" serves every app the file does not name:
//   { "slots": { "forceUpdate": false, "ads": {...}, "promoteApps": {...} }, "*": {...} }
// With a file, the apps it serves are the only ones the server knows; without one, every app is
// served and none has a configuration.
class MachineConfigs {
  public:
    MachineConfigs() = default;  // no file
    // Throws std::runtime_error naming the problem: the client acts on some of these members
    // (a forceUpdate of 0 would count as true there), so a mistake stops the server at start.
    static MachineConfigs fromFile(const std::string& path);
    static MachineConfigs fromJson(const nlohmann::json& all);

    bool knowsApp(const std::string& app) const;
    const nlohmann::json* configFor(const std::string& app) const;  // null when none
    const std::string* replyFor(const std::string& app) const;      // the same as JSON text

  private:
    bool fromFile_ = false;
    nlohmann::json all_ = nlohmann::json::object();
    std::map<std::string, std::string> replies_;
};

}  // namespace slots_server
