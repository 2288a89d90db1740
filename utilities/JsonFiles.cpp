// JSON documents for the game: the resources' files and the records in the documents folder. Records
// are parsed by the bounded one-pass parser (JsonParse). A record that cannot be used is kept aside under a
// numbered name, never over an earlier one; a read that fails is retried and never taken for a missing file.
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
            // The same bounded, linear reader as the store: a file nested beyond reason is as
            // unreadable as broken text, and never overflows the stack.
            auto j = parseJson(file.text);
            return j ? std::move(*j) : Json();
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

LoadedTable loadTableChecked(engine::Files& files, const std::string& fileName) {
    engine::DocumentRead read;
    // A brief failure (EIO once) must not pass for a missing or broken record: read again.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        read = files.readDocumentStatus(fileName);
        if (read.status != engine::ReadStatus::Failed) break;
    }
    LoadedTable result;
    switch (read.status) {
        case engine::ReadStatus::Missing:
            result.kind = LoadedTable::Kind::Missing;
            return result;
        case engine::ReadStatus::Failed:
            result.kind = LoadedTable::Kind::Unreadable;  // left as it is: it may be the only copy
            return result;
        case engine::ReadStatus::Read:
            break;
    }
    if (auto value = parseJson(read.text)) {
        result.kind = LoadedTable::Kind::Decoded;
        result.value = std::move(*value);
        result.text = std::move(read.text);
        return result;
    }
    result.kind = LoadedTable::Kind::Undecodable;
    result.keptAs = keepAside(files, fileName).value_or("");
    return result;
}

std::optional<Json> loadTable(engine::Files& files, const std::string& fileName) {
    LoadedTable t = loadTableChecked(files, fileName);
    if (t.kind != LoadedTable::Kind::Decoded) return std::nullopt;
    return std::move(t.value);
}

namespace {
// The numbered names in turn; `place` tries one. A name someone else took in between is passed over;
// any other failure ends the search (it would fail the same way for every name).
template <class Place>
std::optional<std::string> firstFreeName(engine::Files& files, const std::string& fileName, Place place) {
    constexpr int kMaxKeptAside = 1000;
    for (int n = 0; n < kMaxKeptAside; ++n) {
        const std::string name = fileName + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (files.documentNameTaken(name)) continue;
        if (place(name)) return name;
        if (!files.documentNameTaken(name)) return std::nullopt;
    }
    return std::nullopt;
}
}  // namespace

std::optional<std::string> keepAside(engine::Files& files, const std::string& fileName) {
    return firstFreeName(files, fileName, [&](const std::string& name) {
        return files.renameDocumentNoReplace(fileName, name);
    });
}

std::optional<std::string> keepCopyAside(engine::Files& files, const std::string& fileName,
                                         std::string_view text) {
    return firstFreeName(files, fileName,
                         [&](const std::string& name) { return files.writeDocumentNoReplace(name, text); });
}

}  // namespace slots
