/*
 * Turns the raw text of a client's request into checked values, and makes text fit for HTML and
 * logs. A form body is split and percent-decoded into a map, and the check functions then test
 * single values whole: they return an accepted one unaltered, or as a number, and throw Rejected
 * with status 400 otherwise. JSON goes through a size- and depth-bounded parse first, which
 * reports failure as an empty optional that the level reader turns into a Rejected. The functions
 * share no state, so they can be called in any order and from several threads.
 */
#include "server/Input.h"

#include "utilities/JsonParse.h"

namespace slots_server {

namespace {

// The -1 for a non-digit stays distinct from the digit 0, so the caller can test both halves of an
// escape before combining them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Output is not scanned again, so "%2B" yields a literal plus and "%2541" yields "%41". The result
// may hold any byte, including NUL or broken UTF-8; judging that is left to the check functions.
std::string formDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must exist before they are read: in "%41" i is 0 and 2 < 3 passes, while
            // "%4" is refused.
            if (i + 2 >= s.size()) throw Rejected(400, "bad %-escape in the form");
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) throw Rejected(400, "bad %-escape in the form");
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The lead byte sets how many continuation bytes follow, and each adds six bits to the code point.
// C3 A9 starts as 3, then (3 << 6) | 0x29 = 0xE9. Empty text is valid.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// True for empty text, so callers that need at least one character test for that themselves.
bool allOf(std::string_view s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}

}  // namespace

// Splitting comes before decoding, so "%26" and "%3D" inside a value stay data. Names are compared
// decoded: "a=1&%61=2" counts as a duplicate.
std::map<std::string, std::string> parseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        // With start equal to the size, find and substr are still valid and give one last empty
        // piece; start then passes the size and the loop ends.
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            std::string name = formDecode(piece.substr(0, eq));
            // A piece without "=" becomes a field with an empty value; only the first "="
            // separates, so "a=b=c" gives "b=c".
            std::string value =
                eq == std::string_view::npos ? std::string() : formDecode(piece.substr(eq + 1));
            if (!fields.emplace(std::move(name), std::move(value)).second)
                throw Rejected(400, "a field is given twice");
        }
        start = end + 1;
    }
    return fields;
}

// Capitals are refused, not folded to lower case.
std::string checkApp(std::string_view app) {
    if (app.empty() || app.size() > kMaxAppBytes || !allOf(app, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        }))
        throw Rejected(400, "bad app name");
    return std::string(app);
}

std::string checkDeviceId(std::string_view id) {
    if (id.empty() || id.size() > kMaxDeviceIdBytes || !allOf(id, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '_' || c == ':' || c == '-';
        }))
        throw Rejected(400, "bad device id");
    return std::string(id);
}

// Signs, spaces and empty text are refused. Leading zeros are accepted but count towards the 16
// characters, so "007" gives 7. The caller's max is inclusive.
int64_t checkWholeNumber(std::string_view text, int64_t max, const char* field) {
    if (text.empty() || text.size() > 16 || !allOf(text, [](char c) { return c >= '0' && c <= '9'; }))
        throw Rejected(400, std::string("bad ") + field);
    int64_t value = 0;
    for (char c : text) value = value * 10 + (c - '0');  // at most 16 digits: no overflow
    if (value > max) throw Rejected(400, std::string(field) + " out of range");
    return value;
}

std::string checkUsername(std::string_view name) {
    if (name.size() > kMaxUsernameBytes) throw Rejected(400, "username too long");
    if (!isValidUtf8(name)) throw Rejected(400, "username is not UTF-8");
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw Rejected(400, "control character in username");
    return std::string(name);
}

std::string checkAvatar(std::string_view avatar) {
    if (avatar.empty() || avatar.size() > kMaxAvatarDigits ||
        !allOf(avatar, [](char c) { return c >= '0' && c <= '9'; }))
        throw Rejected(400, "bad avatar");
    return std::string(avatar);
}

std::optional<int64_t> levelFromUserData(std::string_view json) {
    if (json.size() > kMaxUserDataBytes) throw Rejected(400, "userData too long");
    const auto data = boundedJson(json, kMaxUserDataBytes);
    if (!data || !data->is_object()) throw Rejected(400, "userData is not a JSON object");
    const auto it = data->find("level");
    // A missing level and an explicit null both mean "not given", which is no error.
    if (it == data->end() || it->is_null()) return std::nullopt;
    // The type test comes first because get would also convert a floating-point number, dropping
    // its fraction.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > kMaxLevel)
        throw Rejected(400, "bad level");
    return it->get<int64_t>();
}

std::optional<nlohmann::json> boundedJson(std::string_view text, size_t maxBytes) {
    if (text.size() > maxBytes) return std::nullopt;
    auto parsed = slots::parseJson(text);
    if (!parsed) return std::nullopt;
    // The server's values keep their keys sorted (a record's fingerprint must not depend on the order
    // on the wire); the copy recurses, within the bound just checked.
    return nlohmann::json(*parsed);
}

// Each input character is replaced once, so the "&" of an inserted entity is not escaped again.
// Both quote kinds are covered, which also suits quoted attribute values.
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string redactedPath(std::string_view path) {
    // /get/<app>/<what>/<deviceID>/ : the fourth segment is the device id on every path that has one
    // but the rank's, which carries a score.
    std::string out;
    // The leading slash makes segment 0 empty: in "/get/app/what/abcdef/" segment 1 is "get" and
    // segment 4 is "abcdef", written as "abcd...".
    size_t segment = 0, start = 0;
    bool rank = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view piece = path.substr(start, end - start);
        // Set one segment before it is needed, since the choice for segment 4 depends on it.
        if (segment == 3) rank = piece == "currentrank";
        if (segment == 4 && path.starts_with("/get/") && !rank && piece.size() > 4)
            out += std::string(piece.substr(0, 4)) + "...";
        else
            out += piece;
        // Only a slash that was in the path is written back, so a trailing one is kept and none is
        // added.
        if (end < path.size()) out += '/';
        start = end + 1;
        ++segment;
    }
    return out;
}

}  // namespace slots_server
