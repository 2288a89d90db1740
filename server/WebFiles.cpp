/*
 * Loads a web folder into memory once and answers requests from that copy. load gathers the file
 * names, reads the contents, then makes a second pass that sets tags, types and links to the .br
 * and .gz siblings. get looks a path up in the resulting table, picks a form the client accepts
 * and returns its bytes, a 304 or a 404. Contents are held through shared pointers, so a reply
 * shares them instead of copying.
 */
#include "server/WebFiles.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <tuple>

namespace slots_server {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// FNV-1a over the bytes: a validator, not a secret, so a fast hash of 64 bits does.
std::string etagOf(const std::string& bytes, std::string_view coding) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    // The coding becomes part of the tag, inside the quotes, so the plain, "br" and "gzip" forms
    // of one file never share a tag.
    std::string tag = "\"" + std::string(hex);
    if (!coding.empty()) tag += "-" + std::string(coding);
    return tag + "\"";
}

// A dot-separated part of eight or more hex digits between the stem and the extension.
bool carriesContentHash(std::string_view name) {
    // Only the file's own name counts; a dot in a folder name must not be taken for the start of a
    // part.
    const size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // For "app.3f9a1c2b.js" start is 3 and end is 12, the part between has eight hex digits, and
    // the answer is true. "app.js" has no second dot and "app.12345.js" has too short a part, so
    // both give false.
    size_t start = name.find('.');
    while (start != std::string_view::npos) {
        const size_t end = name.find('.', start + 1);
        if (end == std::string_view::npos) return false;  // the last part is the extension
        const std::string_view part = name.substr(start + 1, end - start - 1);
        bool hex = part.size() >= 8;
        for (char c : part) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (hex) return true;
        start = end;
    }
    return false;
}

std::shared_ptr<const std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed open leaves the stream failed without being at end of file, and that throws. An
    // empty file gives an empty string.
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
    return std::make_shared<const std::string>(std::move(bytes));
}

bool etagListHas(std::string_view list, const std::string& etag) {
    if (trim(list) == "*") return true;
    size_t start = 0;
    // After the last item start becomes list.size() + 1, which ends the loop. Splitting at commas
    // is enough because the tags etagOf makes contain none.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string tag = trim(list.substr(start, comma - start));
        if (tag.starts_with("W/")) tag.erase(0, 2);  // a weak match is enough for a GET
        if (tag == etag) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

std::string webContentType(std::string_view name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
    };
    // Matching ignores case, and a compressed sibling asked for by its own name, such as
    // "app.js.br", falls through to the last line.
    const std::string n = lower(name);
    for (const auto& [ext, type] : kTypes)
        if (n.ends_with(ext)) return type;
    return "application/octet-stream";
}

// A refusal by name wins over everything, and a named coding over "*": "gzip;q=0, *" refuses gzip
// but accepts br. An empty header accepts nothing. coding must be lower-case, as the items are
// lowered before the comparison.
bool acceptsEncoding(std::string_view header, std::string_view coding) {
    bool any = false, named = false, refusedByName = false, refusedAny = false;
    size_t start = 0;
    while (start < header.size()) {
        size_t comma = header.find(',', start);
        if (comma == std::string_view::npos) comma = header.size();
        std::string item = lower(trim(header.substr(start, comma - start)));
        start = comma + 1;
        double q = 1;
        if (const size_t semi = item.find(';'); semi != std::string::npos) {
            std::string param = trim(std::string_view(item).substr(semi + 1));
            item = trim(std::string_view(item).substr(0, semi));
            if (param.starts_with("q=")) {
                char* end = nullptr;
                q = std::strtod(param.c_str() + 2, &end);
                if (end == param.c_str() + 2) q = 1;
            }
        }
        if (item == coding) (q > 0 ? named : refusedByName) = true;
        if (item == "*") (q > 0 ? any : refusedAny) = true;
    }
    if (refusedByName) return false;
    if (named) return true;
    return any && !refusedAny;
}

WebFiles WebFiles::load(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw std::runtime_error("the web folder " + root.string() + " is not a folder");
    WebFiles web;
    uint64_t total = 0;
    // Links are not followed: what is served is what lies in the folder.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec) throw std::runtime_error("cannot read the web folder " + root.string() + ": " + ec.message());
    std::map<std::string, fs::path> found;
    for (; it != end; it.increment(ec)) {
        if (ec) throw std::runtime_error("cannot read the web folder " + root.string() + ": " + ec.message());
        const std::string leaf = it->path().filename().string();
        if (leaf.starts_with(".")) {  // hidden files and folders are not part of the build
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->symlink_status().type() != fs::file_type::regular) continue;
        // generic_string uses forward slashes on every platform, so the keys look like the paths
        // get receives, as in "assets/app.js".
        found[fs::relative(it->path(), root).generic_string()] = it->path();
    }
    for (const auto& [name, path] : found) {
        auto bytes = readWhole(path);
        total += bytes->size();
        if (total > kMaxTotalBytes) throw std::runtime_error("the web folder holds more than 512 MB");
        web.files_[name].identity = {std::move(bytes), ""};
    }
    // A separate pass, because a sibling can be found only once every file is in the table:
    // "app.js" sorts before "app.js.br". The sibling keeps its own entry and shares its bytes with
    // the form.
    for (auto& [name, file] : web.files_) {
        file.identity.etag = etagOf(*file.identity.bytes, "");
        file.contentType = webContentType(name);
        file.immutable = carriesContentHash(name);
        for (auto [suffix, form, coding] : {std::tuple{".br", &file.brotli, "br"}, std::tuple{".gz", &file.gzip, "gzip"}}) {
            auto sibling = web.files_.find(name + suffix);
            if (sibling == web.files_.end()) continue;
            *form = {sibling->second.identity.bytes, etagOf(*sibling->second.identity.bytes, coding)};
        }
    }
    return web;
}

WebReply WebFiles::get(std::string_view path, std::string_view acceptEncoding, std::string_view ifNoneMatch) const {
    WebReply reply;
    std::string name(path);
    // "/?x=1" ends up as "index.html" and "/docs/" as "docs/index.html"; "/docs" without the last
    // slash is looked up as a file name.
    if (const size_t q = name.find('?'); q != std::string::npos) name.erase(q);
    while (name.starts_with("/")) name.erase(0, 1);
    if (name.empty() || name.ends_with("/")) name += "index.html";
    const auto it = files_.find(name);
    if (it == files_.end()) {
        reply.status = 404;
        reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        reply.body = std::make_shared<const std::string>("not found");
        return reply;
    }
    const File& file = it->second;
    const Form* form = &file.identity;
    std::string coding;
    // Brotli comes first whenever it is accepted, whatever the weights: "br;q=0.1, gzip" still
    // gets it. bytes is null where load found no sibling.
    if (file.brotli.bytes && acceptsEncoding(acceptEncoding, "br"))
        form = &file.brotli, coding = "br";
    else if (file.gzip.bytes && acceptsEncoding(acceptEncoding, "gzip"))
        form = &file.gzip, coding = "gzip";
    // Set before the tag test so that a 304 carries these headers as well.
    reply.headers = {{"ETag", form->etag},
                     {"Cache-Control", file.immutable ? "public, max-age=31536000, immutable" : "no-cache"},
                     {"X-Content-Type-Options", "nosniff"}};
    // Needed on the plain form too: a shared cache must not give one client's coding to another
    // that cannot read it.
    if (file.gzip.bytes || file.brotli.bytes) reply.headers.emplace_back("Vary", "Accept-Encoding");
    // The comparison uses the chosen form's tag, so a tag kept from the gzip form does not match
    // when brotli is picked.
    if (!ifNoneMatch.empty() && etagListHas(ifNoneMatch, form->etag)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.headers.emplace_back("Content-Type", file.contentType);
    if (!coding.empty()) reply.headers.emplace_back("Content-Encoding", coding);
    reply.body = form->bytes;
    return reply;
}

}  // namespace slots_server
