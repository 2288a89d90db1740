// The base class owns what every backend shares: request ids, the callbacks (kept on the event
// thread, so a worker never runs or destroys game code), the in-flight count and the HttpLog.
// Invariant: inFlight_ == callbacks_.size(); an id leaves callbacks_ just before its callback runs.
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace engine {

const char* methodName(HttpMethod method) {
    return method == HttpMethod::Post ? "POST" : "GET";
}

const std::string* HttpResponse::header(std::string_view name) const {
    auto same = [&](const std::string& h) {
        return h.size() == name.size() && std::equal(h.begin(), h.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (const auto& [k, v] : headers) {
        if (same(k)) return &v;
    }
    return nullptr;
}

uint64_t HttpClient::send(HttpRequest request, Callback done) {
    const uint64_t id = nextId_++;
    log_.sent(id, request);
    callbacks_.emplace_back(id, std::move(done));
    ++inFlight_;
    start(id, std::move(request));
    return id;
}

void HttpClient::deliver(uint64_t id, const HttpResponse& response) {
    auto it =
        std::find_if(callbacks_.begin(), callbacks_.end(), [&](const auto& c) { return c.first == id; });
    if (it == callbacks_.end()) return;
    Callback cb = std::move(it->second);
    callbacks_.erase(it);
    --inFlight_;
    log_.answered(id, response);
    if (cb) cb(response);
}

}  // namespace engine
