#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace slots_server {

// A request we refuse: the status (4xx) and a short plain-text reason for the reply.
struct Rejected : std::runtime_error {
    Rejected(int status, const std::string& reason) : std::runtime_error(reason), status(status) {}
    int status;
};

// Limits on what a client may send. The honest client sends a few hundred bytes.
inline constexpr size_t kMaxBodyBytes = 8 * 1024;
inline constexpr size_t kMaxUsernameBytes = 100;
inline constexpr size_t kMaxDeviceIdBytes = 128;
inline constexpr size_t kMaxAppBytes = 64;
inline constexpr size_t kMaxUserDataBytes = 1024;
inline constexpr size_t kMaxAvatarDigits = 4;
// Scores are credits; above 2^53 a JSON number stops being exact on the client.
inline constexpr int64_t kMaxScore = 9'007'199'254'740'991;
inline constexpr int64_t kMaxLevel = 1'000'000;

// A form body "&a=1&b=2" (the leading "&" and empty pieces are allowed; "+" is a space).
// A bad %-escape or a field given twice is refused.
std::map<std::string, std::string> parseForm(std::string_view body);

// Each throws Rejected(400, ...) naming the field when the value is not acceptable.
std::string checkApp(std::string_view app);      // [a-z0-9_-]{1,64}: what the client derives
std::string checkDeviceId(std::string_view id);  // [A-Za-z0-9._:-]{1,128}
int64_t checkWholeNumber(std::string_view text, int64_t max, const char* field);  // decimal digits only
std::string checkUsername(std::string_view name);  // UTF-8, no control characters, ≤ 100 bytes
std::string checkAvatar(std::string_view avatar);  // 1 to 4 digits: it becomes part of a picture path
std::optional<int64_t> levelFromUserData(std::string_view json);  // a JSON object; its "level", if any

// JSON text from a client (or a stored copy of it), decoded by the game's bounded one-pass parser before
// anything else looks at it: nothing when it is longer than maxBytes, does not decode, or nests deeper
// than slots::kMaxJsonDepth. Every walk of a JSON value (a dump, a comparison, a copy) recurses once per
// level, so a text nested a hundred thousand deep must never become a value.
std::optional<nlohmann::json> boundedJson(std::string_view text, size_t maxBytes);

std::string htmlEscape(std::string_view text);
// Device ids are the only credential the protocol has: logs show the first four characters.
std::string redactedPath(std::string_view path);

}  // namespace slots_server
