#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/Image.h"
#include "engine/particles/ParticleDescription.h"
#include "engine/platform/Files.h"
#include "engine/platform/LogSink.h"

namespace engine {

// A file's contents, shared: whoever holds it keeps it alive (a font open in SDL_ttf reads from it).
using AssetBytes = std::shared_ptr<const std::string>;

// fonts.json as read: each game font name with the resource path of its file, and what was wrong.
struct FontTable {
    std::map<std::string, std::string> files;  // name -> resource path, e.g. "fonts/ChunkFive-Ex.ttf"
    std::vector<std::string> warnings;         // one line per problem, for the log
};

// The game's read-only assets, owned by the runtime (Runtime::assets()) and read only through
// `Files`, so they load the same from a folder or from inside an app package. Each kind has a cache:
//
// - pictures: the pixel size from the file's header, read once per path and remembered (a missing
//   or broken file is remembered as no size, which newImage turns into 0 x 0); the bytes the
//   renderer decodes are handed out on request and shared while someone holds them (the renderer
//   keeps the texture, not the file);
// - fonts: the fonts.json table, read once; font files shared while held (SDL_ttf reads from them
//   for as long as a font is open);
// - sounds: the bytes of a sound file, shared while held (the mixer decodes them at load);
// - particle descriptions: parsed once per (path, texture) and shared by every user.
//
// A path is as the game names it: relative to the resources, or an absolute path inside the
// documents folder (a screenshot). Anything else, or anything unreadable, is a missing asset: the
// caller gets nothing and a note goes to the log once.
class Assets final : public PictureSizes {
  public:
    // `fontsFolder` is the resource folder holding fonts.json and the files it names.
    explicit Assets(const Files& files, LogSink log = {}, std::string fontsFolder = "fonts");

    const Files& files() const { return files_; }

    std::optional<std::pair<int, int>> pictureSize(const std::string& path) override;  // cached
    AssetBytes pictureBytes(const std::string& path);                                  // null when unreadable
    const FontTable& fonts();                                                          // read on first use
    AssetBytes fontBytes(const std::string& file);   // a resource path from the table; null when unreadable
    AssetBytes soundBytes(const std::string& path);  // null when unreadable or empty
    // The description with its picture checked; `firstLook`, when given, says whether this call read
    // the file (so a caller may report a broken one once).
    const ParticleDescriptionResult& particleDescription(const std::string& path,
                                                         const std::string& texture = {},
                                                         bool* firstLook = nullptr);

  private:
    std::optional<std::string> read(const std::string& path) const;
    std::optional<std::string> readHead(const std::string& path, size_t maxBytes) const;
    AssetBytes shared(std::map<std::string, std::weak_ptr<const std::string>>& cache, const std::string& path,
                      const char* kind);
    void note(const std::string& line);

    const Files& files_;
    LogSink log_;
    std::string fontsFolder_;
    std::map<std::string, std::optional<std::pair<int, int>>> sizes_;
    std::map<std::string, std::weak_ptr<const std::string>> pictureBytes_, fontBytes_, soundBytes_;
    std::optional<FontTable> fonts_;
    std::set<std::string> noted_;  // "<kind> <path>" of byte reads that failed and were logged
    std::map<std::pair<std::string, std::string>, ParticleDescriptionResult> particles_;
};

}  // namespace engine
