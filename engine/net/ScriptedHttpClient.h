#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine {

// Unit-test HTTP: canned replies matched by method and URL prefix, in the order they were added.
// A reply is used once unless added with `repeat`. A request that matches nothing fails as an
// unreachable server would (a transport error). Replies arrive on the next poll(), never inside
// send(); a request sent from a reply's callback is answered on the poll after that.
class ScriptedHttpClient final : public HttpClient {
  public:
    static constexpr size_t kMaxRequests = 1000;  // as many as the HTTP log keeps

    void reply(HttpMethod method, std::string urlPrefix, HttpResponse response, bool repeat = false);
    void replyWith(HttpMethod method, std::string urlPrefix, int status, std::string body,
                   bool repeat = false);
    void failWith(HttpMethod method, std::string urlPrefix, std::string error = "scripted failure",
                  bool repeat = false);  // a transport error
    void poll() override;
    bool waitForReplies(int) override { return true; }  // replies are always ready

    // The latest kMaxRequests requests, whole, in order.
    const std::deque<HttpRequest>& requests() const { return requests_; }
    size_t unusedReplies() const;  // canned replies not yet taken (repeating ones excluded)

  private:
    struct Canned {
        HttpMethod method;
        std::string prefix;
        HttpResponse response;
        bool repeat;
        bool used = false;
    };
    void start(uint64_t id, HttpRequest request) override;

    std::vector<Canned> script_;
    std::deque<HttpRequest> requests_;
    std::deque<std::pair<uint64_t, HttpResponse>> ready_;
};

}  // namespace engine
