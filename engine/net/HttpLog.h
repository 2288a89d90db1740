#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpTypes.h"

namespace engine {

// True for names that carry secrets, like app_key, key, token, password, secret, signature, auth.
bool isSecretName(std::string_view name);
// The URL with secret query values and any user:password part replaced by "***".
std::string redactUrl(std::string_view url);

// What the game asked of the network, for the driver's `dump http`: method, redacted URL and
// outcome. Bodies and headers are never kept. Only the latest kMaxEntries are held.
class HttpLog {
  public:
    static constexpr size_t kMaxEntries = 1000;
    struct Entry {
        uint64_t id = 0;
        HttpMethod method = HttpMethod::Get;
        std::string url;  // already redacted
        bool done = false;
        bool transportError = false;
        int status = 0;
        std::string line() const;  // "GET <url> 200", "POST <url> error", "GET <url> pending"
    };

    void sent(uint64_t id, const HttpRequest& request);
    void answered(uint64_t id, const HttpResponse& response);
    const std::deque<Entry>& entries() const { return entries_; }
    std::vector<std::string> lines() const;
    void clear() { entries_.clear(); }

  private:
    std::deque<Entry> entries_;
};

}  // namespace engine
