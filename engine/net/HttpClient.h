#pragma once
#include <cstdint>
#include <functional>

#include "engine/net/HttpLog.h"
#include "engine/net/HttpTypes.h"

namespace engine {

// Asynchronous HTTP as the game uses it: fire a request, get its reply later on the event thread.
// A reply's callback only ever runs inside poll(), on the thread that calls poll(), never inside
// send() and never on a worker thread. Every request gets exactly one reply (transport errors
// included) unless the client is destroyed first, in which case its callback never runs.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    virtual ~HttpClient() = default;
    uint64_t send(HttpRequest request, Callback done);  // returns the request's id (from 1)
    virtual void poll() = 0;                            // runs the callbacks of every reply that is ready
    size_t inFlight() const { return inFlight_; }       // sent, callback not yet run
    // Blocks until every request sent has a reply ready for poll(), or the time runs out.
    virtual bool waitForReplies(int timeoutMs) = 0;
    const HttpLog& log() const { return log_; }
    HttpLog& log() { return log_; }

  protected:
    // Backends start the transfer and later hand the reply to deliver() from poll().
    virtual void start(uint64_t id, HttpRequest request) = 0;
    void deliver(uint64_t id, const HttpResponse& response);

  private:
    HttpLog log_;
    std::vector<std::pair<uint64_t, Callback>> callbacks_;  // held on the event thread only
    uint64_t nextId_ = 1;
    size_t inFlight_ = 0;
};

}  // namespace engine
