// multipart/form-data, read strictly: CRLF line ends only, the boundary as RFC 2046 allows it, every
// part a named form-data part, and a close delimiter at the end. Anything else is no form at all, so
// that a body two readers would split differently is never half taken.
#include "server/Multipart.h"

#include <cctype>
#include <utility>

namespace slots_server {

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;  // names lower-cased

bool isTokenChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    for (char t : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == static_cast<unsigned char>(t)) return true;
    return false;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void skipSpace(std::string_view s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

std::string_view token(std::string_view s, size_t& i) {
    const size_t from = i;
    while (i < s.size() && isTokenChar(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(from, i - from);
}

// `;` name=value pairs after a header's first word, values a token or a quoted string.
std::optional<Parameters> parameters(std::string_view s, size_t i) {
    Parameters out;
    for (;;) {
        skipSpace(s, i);
        if (i == s.size()) return out;
        if (s[i] != ';') return std::nullopt;
        ++i;
        skipSpace(s, i);
        if (i == s.size()) return out;  // a trailing ';' is common and harmless
        const std::string_view name = token(s, i);
        if (name.empty() || i == s.size() || s[i] != '=') return std::nullopt;
        ++i;
        std::string value;
        if (i < s.size() && s[i] == '"') {
            for (++i;; ++i) {
                if (i == s.size()) return std::nullopt;
                const unsigned char c = static_cast<unsigned char>(s[i]);
                if (c == '"') break;
                if (c == '\\') {
                    if (++i == s.size()) return std::nullopt;
                } else if (c < 0x20 && c != '\t') {
                    return std::nullopt;
                }
                value += s[i];
            }
            ++i;
        } else {
            value = token(s, i);
            if (value.empty()) return std::nullopt;
        }
        std::string key = lower(name);
        for (const auto& [k, v] : out)
            if (k == key) return std::nullopt;  // which of two would count is anyone's guess
        out.emplace_back(std::move(key), std::move(value));
    }
}

const std::string* find(const Parameters& p, std::string_view name) {
    for (const auto& [k, v] : p)
        if (k == name) return &v;
    return nullptr;
}

// RFC 2046: 1 to 70 of these, not ending in a space.
bool validBoundary(std::string_view b) {
    if (b.empty() || b.size() > 70 || b.back() == ' ') return false;
    for (unsigned char c : b)
        if (!std::isalnum(c) &&
            std::string_view("'()+_,-./:=? ").find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    return true;
}

std::optional<std::string> boundaryOf(std::string_view contentType) {
    size_t i = 0;
    skipSpace(contentType, i);
    const std::string_view type = token(contentType, i);
    if (i == contentType.size() || contentType[i] != '/') return std::nullopt;
    ++i;
    const std::string_view subtype = token(contentType, i);
    if (lower(type) != "multipart" || lower(subtype) != "form-data") return std::nullopt;
    const auto params = parameters(contentType, i);
    if (!params) return std::nullopt;
    const std::string* b = find(*params, "boundary");
    if (!b || !validBoundary(*b)) return std::nullopt;
    return *b;
}

// One part's header block (without its blank line): the field's name, or "" for a file part to skip.
std::optional<std::string> fieldName(std::string_view block) {
    if (block.size() > kMaxMultipartHeaderBytes) return std::nullopt;
    std::optional<std::string> name;
    size_t lines = 0;
    for (size_t at = 0; at <= block.size();) {
        size_t end = block.find("\r\n", at);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = block.substr(at, end - at);
        at = end + 2;
        if (++lines > kMaxMultipartHeaders) return std::nullopt;
        size_t i = 0;
        const std::string_view header = token(line, i);  // a folded line starts with a space: no token
        if (header.empty() || i == line.size() || line[i] != ':') return std::nullopt;
        ++i;
        for (size_t k = i; k < line.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(line[k]);
            if ((c < 0x20 && c != '\t') || c == 0x7f) return std::nullopt;
        }
        if (lower(header) != "content-disposition") continue;
        if (name) return std::nullopt;  // two dispositions
        skipSpace(line, i);
        if (lower(token(line, i)) != "form-data") return std::nullopt;
        const auto params = parameters(line, i);
        if (!params) return std::nullopt;
        const std::string* n = find(*params, "name");
        if (!n) return std::nullopt;
        const bool file = find(*params, "filename") || find(*params, "filename*");
        name = file ? std::string() : *n;
    }
    return name;
}

}  // namespace

std::optional<std::vector<FormField>> multipartFields(std::string_view contentType, std::string_view body) {
    const auto boundary = boundaryOf(contentType);
    if (!boundary) return std::nullopt;
    const std::string delimiter = "\r\n--" + *boundary;
    // The first boundary opens the body or follows a preamble's line.
    size_t at;
    if (body.substr(0, delimiter.size() - 2) == std::string_view(delimiter).substr(2)) {
        at = delimiter.size() - 2;
    } else {
        const size_t first = body.find(delimiter);
        if (first == std::string_view::npos) return std::nullopt;
        at = first + delimiter.size();
    }
    std::vector<FormField> fields;
    for (size_t parts = 0;; ++parts) {
        // What follows a delimiter: "--" closes (the epilogue after it is ignored), else the padding
        // RFC 2046 allows and the line's end.
        if (body.substr(at, 2) == "--") return parts == 0 ? std::nullopt : std::optional(std::move(fields));
        skipSpace(body, at);
        if (body.substr(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        if (parts == kMaxMultipartParts) return std::nullopt;
        const size_t next = body.find(delimiter, at);
        if (next == std::string_view::npos) return std::nullopt;  // no close delimiter
        const std::string_view part = body.substr(at, next - at);
        const size_t blank = part.find("\r\n\r\n");
        if (blank == std::string_view::npos) return std::nullopt;
        const auto name = fieldName(part.substr(0, blank));
        if (!name) return std::nullopt;
        if (!name->empty()) fields.push_back({*name, std::string(part.substr(blank + 4))});
        at = next + delimiter.size();
    }
}

}  // namespace slots_server
