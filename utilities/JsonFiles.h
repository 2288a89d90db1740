#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "engine/platform/Files.h"
#include "utilities/JsonParse.h"

namespace slots {

using Json = nlohmann::ordered_json;

// What `jsonFile` finds for a resource path: the number -1 when the path is not among the
// resources, absent when the file is there but cannot be read, otherwise the file's whole text.
struct JsonFileResult {
    enum class Kind { Missing, Unreadable, Text } kind = Kind::Missing;
    std::string text;
};
JsonFileResult jsonFile(const engine::Files& files, const std::string& path);
// Decoding as the game's callers do: -1 passes through as the number -1; text that does not decode
// (and an unreadable file) becomes absent (null); otherwise the decoded value.
Json decodeJson(const JsonFileResult& file);
// `empty`: removes every entry of a record or list in place.
inline void empty(Json& j) {
    if (j.is_structured()) j.clear();
}
inline bool isMissing(const Json& decoded) {
    return decoded.is_number() && decoded.get<double>() == -1;
}

// Tolerant readers of one member of a record: the member when it has the type, else the fallback.
// Machine files come from designers; a value of the wrong type must never stop the game.
inline double jsonNumber(const Json& j, const char* key, double fallback = 0) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}
inline bool jsonFlag(const Json& j, const char* key) {
    if (!j.is_object()) return false;
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
inline std::string jsonText(const Json& j, const char* key, const std::string& fallback = "") {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}
const Json& jsonRecord(const Json& j, const char* key);  // the member record, or an empty one
const Json& jsonList(const Json& j, const char* key);    // the member list, or an empty one

enum class Folder { Resources, Documents };
bool fileExists(const engine::Files& files, const std::string& path, Folder folder = Folder::Resources);

// A record written whole as JSON text to the documents folder. The write goes to a temporary file
// that replaces the old one, so a crash leaves the old record or the new one, never a torn file.
// Failure is silent (the caller keeps the record in memory and saves it again later).
void saveTable(engine::Files& files, const Json& record, const std::string& fileName);
// What loading a record file found. Unreadable is a file that is there but could not be read after
// kReadAttempts tries: it is left on disk untouched. Undecodable is kept aside (keepAside) when it can
// be; `keptAs` is empty when it could not, and then it is still in place.
struct LoadedTable {
    enum class Kind { Decoded, Missing, Unreadable, Undecodable } kind = Kind::Missing;
    Json value;          // Decoded
    std::string text;    // Decoded: the text as read, for keeping the record aside later if need be
    std::string keptAs;  // Undecodable: the name the file now has
};
inline constexpr int kReadAttempts = 3;
LoadedTable loadTableChecked(engine::Files& files, const std::string& fileName);
// The decoded record, or absent when the file is missing, cannot be read or does not decode; the
// game's `loadTable` (loadTableChecked tells those apart).
std::optional<Json> loadTable(engine::Files& files, const std::string& fileName);
// A document kept aside under the first free name of "<name>.bad", "<name>.bad.1", "<name>.bad.2", ...
// (a name held by anything, a folder too, is skipped), so a record kept aside never replaces an
// earlier one. `keepAside` moves the file; `keepCopyAside` writes `text` (the file as it was read) and
// leaves the file in place. The name used, or nothing when it could not be done.
std::optional<std::string> keepAside(engine::Files& files, const std::string& fileName);
std::optional<std::string> keepCopyAside(engine::Files& files, const std::string& fileName,
                                         std::string_view text);

}  // namespace slots
