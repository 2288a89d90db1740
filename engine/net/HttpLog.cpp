// The log is a bounded deque of entries in send order; an entry is filled in when its reply is
// delivered. URLs are redacted before they are stored, so no secret ever sits in the log.
#include "engine/net/HttpLog.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// Matches a listed word anywhere in the name, in any case, so "App_Key" counts and so does
// "monkey".
bool isSecretName(std::string_view name) {
    const std::string n = lower(name);
    for (const char* word : {"key", "token", "password", "passwd", "secret", "signature", "auth"}) {
        if (n.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string redactUrl(std::string_view url) {
    std::string out;
    // user:password@ before the host
    size_t scheme = url.find("://");
    size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
    // Searching from the right takes the last '@' in the authority, so a password that itself
    // contains '@' is covered whole. The result is relative to authorityStart.
    size_t at = url.substr(authorityStart, authorityEnd - authorityStart).rfind('@');
    if (scheme != std::string_view::npos && at != std::string_view::npos) {
        out.append(url.substr(0, authorityStart)).append("***");
        out.append(url.substr(authorityStart + at, authorityEnd - authorityStart - at));
    } else {
        out.append(url.substr(0, authorityEnd));
    }
    std::string_view rest = url.substr(authorityEnd);
    size_t q = rest.find('?');
    if (q == std::string_view::npos) return out.append(rest);
    size_t hash = rest.find('#', q);
    std::string_view query =
        rest.substr(q + 1, hash == std::string_view::npos ? std::string_view::npos : hash - q - 1);
    out.append(rest.substr(0, q + 1));
    size_t pos = 0;
    while (true) {
        size_t amp = query.find('&', pos);
        std::string_view param =
            query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        size_t eq = param.find('=');
        // A parameter without '=' has no value to hide and is copied as it stands; "a=1&token=xyz"
        // becomes "a=1&token=***".
        if (eq != std::string_view::npos && isSecretName(param.substr(0, eq))) {
            out.append(param.substr(0, eq + 1)).append("***");
        } else {
            out.append(param);
        }
        if (amp == std::string_view::npos) break;
        out.push_back('&');
        pos = amp + 1;
    }
    if (hash != std::string_view::npos) out.append(rest.substr(hash));
    return out;
}

std::string HttpLog::Entry::line() const {
    std::string s = std::string(methodName(method)) + " " + url + " ";
    // Tested first because an unanswered entry still has its default status of 0.
    if (!done) return s + "pending";
    if (transportError) return s + "error";
    return s + std::to_string(status);
}

void HttpLog::sent(uint64_t id, const HttpRequest& request) {
    // The outcome fields keep their defaults, so the entry reads as pending until answered() finds
    // it.
    entries_.push_back(Entry{id, request.method, redactUrl(request.url)});
    while (entries_.size() > kMaxEntries) entries_.pop_front();
}

void HttpLog::answered(uint64_t id, const HttpResponse& response) {
    // Searches newest first, since replies usually belong to recent requests.
    auto it = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.id == id; });
    // The entry may have been pushed out by newer ones or removed by clear() while the request was
    // in flight; its reply is then ignored.
    if (it == entries_.rend()) return;
    it->done = true;
    it->transportError = response.transportError;
    it->status = response.status;
}

std::vector<std::string> HttpLog::lines() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.line());
    return out;
}

}  // namespace engine
