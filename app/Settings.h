#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace slots {

// Build settings: what changes between builds but never during a run. Read from
// resources/settings.json; a settings file given on the command line and single values given there
// or in the environment override them. Secrets (the analytics key, ad signatures) are never logged.
struct Settings {
    std::string developerName;  // the reserved "Player" + five digits that turns developer mode on
    std::string appKey;         // the analytics app key
    std::string machineName = "tarkel";
    std::string gameServerUrl;
    std::string analyticsUrl;
    std::string avatarUrl;  // the avatar pictures on the web, for the analytics server's user details
    // The developer switch: debug prints, the menu's "Debugger", the error toast. Only a build (or a
    // settings file given on the command line) turns it on; the game never does.
    bool isDebug = false;
    // The memory meter's period in milliseconds, for developers watching texture memory; 0: no meter.
    double memoryMeterMs = 0;
    nlohmann::ordered_json ads = nlohmann::ordered_json::object();  // ad identifiers per account and platform
    nlohmann::ordered_json raw = nlohmann::ordered_json::object();  // the whole file as read

    // Fields missing or of the wrong type keep their defaults; `error` tells what was wrong.
    static Settings fromJson(const nlohmann::ordered_json& j, std::string* error = nullptr);
    void overrideFrom(const nlohmann::ordered_json& j);  // only the keys present

    // A settings file's text as JSON, or nothing with `error` saying why and where ("line 3,
    // column 1: syntax error ...", "not a JSON object", "nested deeper than 64 levels ..."). Read
    // with the bound the player store has, so no file can overflow the stack of a later copy.
    static std::optional<nlohmann::ordered_json> parse(const std::string& text, std::string& error);
};

}  // namespace slots
