// JSON documents for the game: the resources' files and the records in the documents folder. Records
// are parsed by our own SAX handler, which builds the ordered value with a hash index per open record
// (JsonKeyIndex) and refuses a text nested deeper than its bound; the parser itself is nlohmann's,
// which keeps its own nesting on the heap. A record that cannot be used is kept aside under a numbered
// name, never over an earlier one; a read that fails is retried and never taken for a missing file.
#include "utilities/JsonFiles.h"

#include <cmath>

#include "utilities/JsonKeyIndex.h"

namespace slots {

namespace {

// Builds the value as nlohmann's DOM parser would, minus its linear walk per key and its unbounded
// nesting: one frame per open list or record, each record frame with the index of its keys.
class BoundedBuilder {
  public:
    explicit BoundedBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return std::isfinite(v) && put(Json(v));  // nlohmann refuses these too; kept for certain
    }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        Frame& f = frames_.back();
        auto& object = f.value.get_ref<Json::object_t&>();
        if (auto at = f.index.find(object, k)) {
            f.member = *at;  // a repeated key: first place, last value
        } else {
            appendMember(object, std::move(k), Json());
            f.member = object.size() - 1;
            f.index.added(object, f.member);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

    std::optional<Json> result() { return done_ ? std::optional<Json>(std::move(root_)) : std::nullopt; }

  private:
    struct Frame {
        Json value;
        JsonKeyIndex index;  // records only
        size_t member = 0;   // records: where the next value goes
    };
    bool open(Json container) {
        if (static_cast<int>(frames_.size()) >= maxDepth_) return false;
        frames_.push_back(Frame{std::move(container), {}, 0});
        return true;
    }
    bool close() {
        Json done = std::move(frames_.back().value);
        frames_.pop_back();
        return put(std::move(done));
    }
    bool put(Json v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            done_ = true;
            return true;
        }
        Frame& f = frames_.back();
        if (f.value.is_array())
            f.value.get_ref<Json::array_t&>().push_back(std::move(v));
        else
            (f.value.get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(f.member))->second =
                std::move(v);
        return true;
    }

    int maxDepth_;
    std::vector<Frame> frames_;
    Json root_;
    bool done_ = false;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
    BoundedBuilder builder(maxDepth);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true)) return std::nullopt;
    return builder.result();
}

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
