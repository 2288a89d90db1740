// Caches, each keyed by the path the game uses:
// - sizes_: picture path -> pixel size, or nothing for a file that is missing or not a picture; a
//   path is read once whatever the answer, so an unreadable picture costs one look, not one a frame;
// - pictureBytes_, fontBytes_, soundBytes_: weak handles on bytes handed out, so a file still held by
//   someone (an open font, a texture being made) is shared rather than read again, and nothing is
//   pinned in memory once its user lets go;
// - fonts_: fonts.json, read on first use; only plain file names inside the fonts folder count, so
//   the table can never point the game at other files;
// - particles_: (description path, texture) -> the load's result, failures included.
// Every read goes through Files; notes about broken assets go to the log once per asset.
#include "engine/assets/Assets.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Enough for a PNG header and for the segments before a JPEG's frame in pictures we make; a JPEG
// with a large embedded thumbnail is read whole on the second try.
constexpr size_t kPictureHead = 64 * 1024;

bool isPlainFileName(const std::string& f) {
    if (f.empty() || f == "." || f == "..") return false;
    return f.find('/') == std::string::npos && f.find('\\') == std::string::npos &&
           f.find('\0') == std::string::npos;
}

// A documents path comes absolute (the game keeps screenshots by their full path); it is read as a
// document, so it is checked like any other. Nothing for an absolute path outside the documents.
std::optional<std::string> documentsRelative(const fs::path& absolute, const fs::path& documents) {
    const fs::path rel = absolute.lexically_normal().lexically_relative(documents.lexically_normal());
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return rel.generic_string();
}

}  // namespace

Assets::Assets(const Files& files, LogSink log, std::string fontsFolder)
    : files_(files), log_(std::move(log)), fontsFolder_(std::move(fontsFolder)) {}

void Assets::note(const std::string& line) {
    if (log_) log_("assets: " + line);
}

std::optional<std::string> Assets::read(const std::string& path) const {
    if (!fs::path(path).is_absolute()) return files_.readResource(path);
    const auto rel = documentsRelative(path, files_.documentsDir());
    return rel ? files_.readDocument(*rel) : std::nullopt;
}

std::optional<std::string> Assets::readHead(const std::string& path, size_t maxBytes) const {
    if (!fs::path(path).is_absolute()) return files_.readResourceHead(path, maxBytes);
    const auto rel = documentsRelative(path, files_.documentsDir());
    return rel ? files_.readDocumentHead(*rel, maxBytes) : std::nullopt;
}

std::optional<std::pair<int, int>> Assets::pictureSize(const std::string& path) {
    if (const auto it = sizes_.find(path); it != sizes_.end()) return it->second;
    std::optional<std::pair<int, int>> size;
    if (const auto head = readHead(path, kPictureHead)) {
        size = readImageSize(*head);
        if (!size && head->size() == kPictureHead)
            if (const auto whole = read(path)) size = readImageSize(*whole);
        if (!size) note("picture " + path + " is not a PNG or JPEG");
    } else {
        note("picture " + path + " is missing or unreadable");
    }
    sizes_.emplace(path, size);
    return size;
}

AssetBytes Assets::shared(std::map<std::string, std::weak_ptr<const std::string>>& cache,
                          const std::string& path, const char* kind) {
    auto& slot = cache[path];
    if (AssetBytes held = slot.lock()) return held;
    auto text = read(path);
    if (!text || text->empty()) {
        if (noted_.insert(std::string(kind) + " " + path).second)
            note(std::string(kind) + " " + path + " is missing, empty or unreadable");
        return nullptr;
    }
    auto bytes = std::make_shared<const std::string>(std::move(*text));
    slot = bytes;
    return bytes;
}

AssetBytes Assets::pictureBytes(const std::string& path) {
    return shared(pictureBytes_, path, "picture");
}

AssetBytes Assets::fontBytes(const std::string& file) {
    return shared(fontBytes_, file, "font");
}

AssetBytes Assets::soundBytes(const std::string& path) {
    return shared(soundBytes_, path, "sound");
}

const FontTable& Assets::fonts() {
    if (fonts_) return *fonts_;
    fonts_.emplace();
    FontTable& t = *fonts_;
    const std::string table = fontsFolder_.empty() ? "fonts.json" : fontsFolder_ + "/fonts.json";
    const auto text = files_.readResource(table);
    if (!text) {
        t.warnings.push_back("no font table at " + table);
    } else if (const auto json = nlohmann::json::parse(*text, nullptr, false);
               json.is_discarded() || !json.is_object()) {
        t.warnings.push_back("font table is not a JSON object: " + table);
    } else {
        for (const auto& [name, file] : json.items()) {
            if (!file.is_string() || !isPlainFileName(file.get<std::string>())) {
                t.warnings.push_back("font table entry ignored: " + name);
                continue;
            }
            t.files[name] =
                fontsFolder_.empty() ? file.get<std::string>() : fontsFolder_ + "/" + file.get<std::string>();
        }
    }
    for (const auto& w : t.warnings) note(w);
    return t;
}

const ParticleDescriptionResult& Assets::particleDescription(const std::string& path,
                                                             const std::string& texture, bool* firstLook) {
    auto key = std::make_pair(path, texture);
    auto it = particles_.find(key);
    if (firstLook) *firstLook = it == particles_.end();
    if (it == particles_.end()) {
        it = particles_.emplace(std::move(key), loadParticleDescription(files_, path, texture)).first;
        if (!it->second) note("particles " + it->second.error);
    }
    return it->second;
}

}  // namespace engine
