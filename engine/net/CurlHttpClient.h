#pragma once
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

// HTTP on libcurl's multi interface, driven by one worker thread. Finished transfers are queued
// and handed to their callbacks by poll() on the event thread. Only http and https are spoken;
// TLS certificates are verified; redirects are followed (at most 5, http/https only); loopback is
// never sent through a proxy. Replies larger than maxBodyBytes fail as transport errors.
class CurlHttpClient final : public HttpClient {
  public:
    struct Options {
        size_t maxBodyBytes = 16 * 1024 * 1024;
        std::string userAgent = "slots/1.0";
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    ~CurlHttpClient() override;  // abandons unfinished requests; their callbacks never run

    void poll() override;
    bool waitForReplies(int timeoutMs) override;

  private:
    void start(uint64_t id, HttpRequest request) override;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
