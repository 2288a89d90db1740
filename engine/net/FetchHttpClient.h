#pragma once
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

// HTTP in the browser, on emscripten's fetch (the page's XMLHttpRequest): asynchronous, nothing
// waits in a frame. Replies are queued as the browser hands them over and given to their callbacks
// by poll(), as CurlHttpClient does, with the same failure forms: no complete reply (refused, timed
// out, cut off, not http or https, too large) is a transport error; any HTTP status is a reply.
// Redirects are the browser's to follow. The page's origin rules apply: the game talks to the
// server that served it.
class FetchHttpClient final : public HttpClient {
  public:
    struct Options {
        size_t maxBodyBytes = 16 * 1024 * 1024;
    };

    FetchHttpClient();
    explicit FetchHttpClient(Options options);
    ~FetchHttpClient() override;  // abandons unfinished requests; their callbacks never run

    void poll() override;
    // The browser cannot be waited on: true when every request sent has its reply ready now.
    bool waitForReplies(int timeoutMs) override;

    struct Impl;  // shared with the transfers in flight, which outlive a destroyed client

  private:
    void start(uint64_t id, HttpRequest request) override;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
