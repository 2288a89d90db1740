#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace slots_server {

// One answer for a web file, whatever carries it over HTTP.
struct WebReply {
    int status = 404;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Type among them
    std::shared_ptr<const std::string> body;                   // null for 304 and 404
};

// The built web game served from memory: every regular file under a folder, read once at start-up,
// with its precompressed forms (NAME.br, NAME.gz beside it) where the build made them. A request
// names a file of that list or gets 404, so no path a client sends ever reaches the file system.
// Each form has a strong ETag from its content; a name that carries a content hash
// ("slots.3f9a2c1d.wasm") is cached for a year, anything else is revalidated each time.
class WebFiles {
  public:
    static constexpr uint64_t kMaxTotalBytes = 512ull << 20;  // the whole folder, forms included

    // Throws std::runtime_error naming the problem: no such folder, an unreadable file, too large.
    static WebFiles load(const std::filesystem::path& root);

    // `path` as the request line gives it, decoded ("/", "/index.html", "/slots.3f9a.wasm");
    // `acceptEncoding` and `ifNoneMatch` as their headers say (empty when absent).
    WebReply get(std::string_view path, std::string_view acceptEncoding, std::string_view ifNoneMatch) const;

    size_t fileCount() const { return files_.size(); }

  private:
    struct Form {
        std::shared_ptr<const std::string> bytes;
        std::string etag;
    };
    struct File {
        std::string contentType;
        bool immutable = false;
        Form identity, gzip, brotli;  // a missing form has no bytes
    };
    std::map<std::string, File, std::less<>> files_;
};

// The content type a file's name calls for ("application/wasm" for .wasm, ...).
std::string webContentType(std::string_view name);
// Whether an Accept-Encoding header takes this coding (a q of 0 refuses it; "*" takes any).
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

}  // namespace slots_server
