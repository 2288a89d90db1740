// The script is a list of canned replies in the order added; the first unused one whose method
// and URL prefix match a request answers it. Answers wait in `ready_` for the next poll().
#include "engine/net/ScriptedHttpClient.h"

#include <algorithm>

namespace engine {

void ScriptedHttpClient::reply(HttpMethod method, std::string urlPrefix, HttpResponse response, bool repeat) {
    script_.push_back(Canned{method, std::move(urlPrefix), std::move(response), repeat});
}

void ScriptedHttpClient::replyWith(HttpMethod method, std::string urlPrefix, int status, std::string body,
                                   bool repeat) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    reply(method, std::move(urlPrefix), std::move(r), repeat);
}

void ScriptedHttpClient::failWith(HttpMethod method, std::string urlPrefix, std::string error, bool repeat) {
    HttpResponse r;
    r.transportError = true;
    r.error = std::move(error);
    reply(method, std::move(urlPrefix), std::move(r), repeat);
}

void ScriptedHttpClient::start(uint64_t id, HttpRequest request) {
    auto it = std::find_if(script_.begin(), script_.end(), [&](const Canned& c) {
        return !c.used && c.method == request.method &&
               request.url.compare(0, c.prefix.size(), c.prefix) == 0;
    });
    HttpResponse r;
    if (it == script_.end()) {
        r.transportError = true;
        r.error = "no scripted reply for " + std::string(methodName(request.method)) + " " + request.url;
    } else {
        r = it->response;
        if (!it->repeat) it->used = true;
    }
    requests_.push_back(std::move(request));
    if (requests_.size() > kMaxRequests) requests_.pop_front();
    ready_.emplace_back(id, std::move(r));
}

void ScriptedHttpClient::poll() {
    // Only what was ready when this poll began; replies to requests made by callbacks wait.
    size_t n = ready_.size();
    while (n-- > 0 && !ready_.empty()) {
        auto [id, response] = std::move(ready_.front());
        ready_.pop_front();
        deliver(id, response);
    }
}

size_t ScriptedHttpClient::unusedReplies() const {
    return static_cast<size_t>(
        std::count_if(script_.begin(), script_.end(), [](const Canned& c) { return !c.used && !c.repeat; }));
}

}  // namespace engine
