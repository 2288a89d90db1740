#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What one read of a document found. Missing only when nothing is at the path; anything that is
// there but could not be read whole (an I/O error, no permission, a folder) is Failed.
enum class ReadStatus { Read, Missing, Failed };
struct DocumentRead {
    ReadStatus status = ReadStatus::Missing;
    std::string text;  // the whole file when Read
};

// `rel` made safe to join under a folder: relative, non-empty, no ".." part, no NUL. Nothing otherwise.
std::optional<std::filesystem::path> checkedRelativePath(std::string_view rel);

// The app's two folders: read-only resources shipped with the game and the writable documents
// folder. Every path is relative to its folder and checked (checkedRelativePath); a bad path
// reads as missing and writes nothing. Tests use this same class over a temporary folder
// (ScratchFiles), because they run on real files.
class Files {
  public:
    Files(std::filesystem::path resourceDir, std::filesystem::path documentsDir);
    virtual ~Files() = default;

    const std::filesystem::path& resourceDir() const { return resources_; }
    const std::filesystem::path& documentsDir() const { return documents_; }
    std::optional<std::filesystem::path> resourcePath(std::string_view rel) const;  // nothing for a bad path
    std::optional<std::filesystem::path> documentPath(std::string_view rel) const;  // nothing for a bad path
    bool resourceExists(std::string_view rel) const;                                // a regular file is there
    std::optional<std::string> readResource(std::string_view rel) const;  // whole file; nothing if unreadable
    // The first maxBytes of the file (less when it is shorter); for headers such as a picture's size.
    std::optional<std::string> readResourceHead(std::string_view rel, size_t maxBytes) const;
    bool documentExists(std::string_view rel) const;
    std::optional<std::string> readDocument(std::string_view rel) const;  // the text when Read, else nothing
    // One attempt at reading the document whole, telling a missing file from a failed read.
    virtual DocumentRead readDocumentStatus(std::string_view rel) const;
    // Whether anything at all (file, folder, link, even a broken one) holds the name.
    bool documentNameTaken(std::string_view rel) const;
    std::optional<std::string> readDocumentHead(std::string_view rel, size_t maxBytes) const;
    // Replaces the document whole: temp file in the same folder, fsync, rename over, fsync the
    // folder. On any failure the old file is untouched and no temp file is left. Creates folders.
    bool writeDocumentAtomic(std::string_view rel, std::string_view text);
    bool removeDocument(std::string_view rel);                        // false when it was not there
    bool renameDocument(std::string_view from, std::string_view to);  // replaces `to` atomically
    // As renameDocument, but only when nothing holds the name `to`: an earlier file there is never lost.
    virtual bool renameDocumentNoReplace(std::string_view from, std::string_view to);
    // As writeDocumentAtomic, but only when nothing holds the name `rel`; never replaces anything.
    virtual bool writeDocumentNoReplace(std::string_view rel, std::string_view text);

  protected:
    // Around every change of the documents folder, for a form whose folder is kept elsewhere as well
    // (the browser's, in IndexedDB): a change it could not keep fails as on a full disk, and each
    // change made is carried on.
    virtual bool documentsWritable() const { return true; }
    virtual void documentsChanged() {}

  private:
    std::filesystem::path resources_;
    std::filesystem::path documents_;
};

// A Files over a fresh, empty documents folder of its own that is deleted with it.
class ScratchFiles final : public Files {
  public:
    explicit ScratchFiles(std::filesystem::path resourceDir = {});
    ~ScratchFiles() override;
};

}  // namespace engine
