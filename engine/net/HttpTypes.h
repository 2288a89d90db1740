#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post };
const char* methodName(HttpMethod method);  // "GET" or "POST"

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // in the order sent or received

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;       // sent with POST only
    int timeoutMs = 30000;  // whole exchange; 0 or less waits without limit
};

struct HttpResponse {
    bool transportError = false;  // no complete HTTP reply: refused, timed out, not HTTP, too large
    int status = 0;               // 0 on a transport error
    std::string body;             // empty on a transport error
    HttpHeaders headers;
    std::string error;                                       // what went wrong, for the log; empty on success
    const std::string* header(std::string_view name) const;  // first header of that name, any case
};

}  // namespace engine
