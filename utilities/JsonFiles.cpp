#include "utilities/JsonFiles.h"

namespace slots {

const Json& jsonRecord(const Json& j, const char* key) {
    static const Json empty = Json::object();
    if (!j.is_object()) return empty;
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : empty;
}

const Json& jsonList(const Json& j, const char* key) {
    static const Json empty = Json::array();
    if (!j.is_object()) return empty;
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : empty;
}

JsonFileResult jsonFile(const engine::Files& files, const std::string& path) {
    if (!files.resourceExists(path)) return {JsonFileResult::Kind::Missing, {}};
    auto text = files.readResource(path);
    if (!text) return {JsonFileResult::Kind::Unreadable, {}};
    return {JsonFileResult::Kind::Text, std::move(*text)};
}

Json decodeJson(const JsonFileResult& file) {
    switch (file.kind) {
        case JsonFileResult::Kind::Missing:
            return Json(-1);
        case JsonFileResult::Kind::Unreadable:
            return Json();
        case JsonFileResult::Kind::Text: {
            Json j = Json::parse(file.text, nullptr, /*allow_exceptions=*/false);
            return j.is_discarded() ? Json() : j;
        }
    }
    return Json();
}

bool fileExists(const engine::Files& files, const std::string& path, Folder folder) {
    if (folder == Folder::Resources) return files.readResource(path).has_value();
    return files.readDocument(path).has_value();
}

void saveTable(engine::Files& files, const Json& record, const std::string& fileName) {
    // dump() with replacement: a text with broken UTF-8 (a name typed on some keyboard) must not
    // stop the whole record from being saved.
    files.writeDocumentAtomic(fileName, record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> loadTable(engine::Files& files, const std::string& fileName) {
    auto text = files.readDocument(fileName);
    if (!text) {
        // There but unreadable: keep it aside too, so the next save cannot destroy the only copy.
        if (files.documentExists(fileName)) files.renameDocument(fileName, fileName + ".bad");
        return std::nullopt;
    }
    Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        files.renameDocument(fileName, fileName + ".bad");
        return std::nullopt;
    }
    return j;
}

}  // namespace slots
