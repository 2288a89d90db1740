// Threads and queues: the event thread puts new requests in `incoming` and wakes the worker; the
// worker owns the CURLM handle and every easy handle, runs the transfers, and puts each finished
// reply in `finished`; poll() on the event thread takes them out and calls back through the base
// class. Both queues are guarded by `mutex`. The worker never sees a callback, so no game code
// runs or is destroyed off the event thread. Invariant: a request is in exactly one of incoming,
// the worker's `active` map, or finished, until poll() delivers it.
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// libcurl's global setup has to precede its other use and is shared by the process, so several
// clients go through one flag.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// Loopback always goes direct; whatever the environment already exempts stays exempt.
std::string noProxyList() {
    // Setting CURLOPT_NOPROXY replaces what libcurl would read from the environment, so the
    // variable's value is appended here. The first non-empty variable wins, the lower-case name
    // being tried first.
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"}) {
        if (const char* v = std::getenv(var); v && *v) return list + "," + v;
    }
    return list;
}

// libcurl is given raw pointers to this object, its header list and its error buffer. It therefore
// lives on the heap, where moving the unique_ptr leaves its address unchanged, and must outlast
// the easy handle.
struct Transfer {
    uint64_t id = 0;
    HttpRequest request;
    HttpResponse response;
    size_t maxBody = 0;
    bool tooLarge = false;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Transfer() { curl_slist_free_all(headers); }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A body of exactly maxBody bytes still passes. The flag lets done() tell this abort from
    // other write errors.
    if (t->response.body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->response.body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // libcurl does not end the header data with a null byte, so the length must be given.
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();  // a new response (after a redirect or a 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        // npos means nothing but blanks follows the colon; substr(npos) would throw, hence the
        // test on the next line.
        size_t v = line.find_first_not_of(" \t", colon + 1);
        t->response.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    return n;
}

}  // namespace

struct CurlHttpClient::Impl {
    Options options;
    std::string noProxy = noProxyList();
    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex mutex;
    std::condition_variable finishedChanged;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::deque<std::pair<uint64_t, HttpResponse>> finished;
    bool quit = false;

    std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only

    // Only the id and the response travel on; the rest of the Transfer is freed on the worker when
    // this returns.
    void finish(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.emplace_back(t->id, std::move(t->response));
        finishedChanged.notify_all();
    }

    // Starts from a fresh response, so a transfer that broke off halfway shows no partial body or
    // headers.
    void fail(std::unique_ptr<Transfer> t, std::string why) {
        t->response = HttpResponse{};
        t->response.transportError = true;
        t->response.error = std::move(why);
        finish(std::move(t));
    }

    void begin(std::unique_ptr<Transfer> t) {
        for (const auto& [k, v] : t->request.headers) {
            if (k.empty() || hasLineBreak(k) || hasLineBreak(v) || k.find(':') != std::string::npos) {
                return fail(std::move(t), "invalid header");
            }
            t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
        }
        CURL* easy = curl_easy_init();
        if (!easy) return fail(std::move(t), "out of memory");
        const HttpRequest& r = t->request;
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
        // A request dropped while its host name is still being looked up (the game exiting) must not
        // wait for the lookup's thread: that can take the resolver's whole time-out.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (r.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutMs));
        if (r.method == HttpMethod::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        t->maxBody = options.maxBodyBytes;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            return fail(std::move(t), "could not start the transfer");
        }
        active.emplace(easy, std::move(t));
    }

    // Takes a completed transfer out of libcurl and out of active, then queues its outcome. The
    // status is read before the handle is cleaned up, and t keeps the buffers alive until after
    // that.
    void done(CURL* easy, CURLcode result) {
        auto it = active.find(easy);
        curl_multi_remove_handle(multi, easy);
        if (it == active.end()) {
            curl_easy_cleanup(easy);
            return;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(easy);
        // This covers transport failures only. A 404 or 500 reply is CURLE_OK to libcurl and goes
        // on as a normal response with its status.
        if (result != CURLE_OK) {
            std::string why =
                t->tooLarge ? "reply too large" : (t->error[0] ? t->error : curl_easy_strerror(result));
            return fail(std::move(t), why);
        }
        t->response.status = static_cast<int>(status);
        finish(std::move(t));
    }

    // Each round takes new requests, advances the transfers without blocking, collects the
    // completed ones, then sleeps until there is something to do.
    void run() {
        while (true) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                if (quit) break;
                // Swapping keeps the lock short and lets begin() run outside it. That is required:
                // begin() can reach finish(), which locks the same non-recursive mutex.
                fresh.swap(incoming);
            }
            for (auto& t : fresh) begin(std::move(t));
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                // Removing the handle invalidates msg, so done() receives both fields by value.
                if (msg->msg == CURLMSG_DONE) done(msg->easy_handle, msg->data.result);
            }
            // Sleeps up to a second, or until a socket is ready or curl_multi_wakeup is called. A
            // wakeup sent before the poll begins is remembered, so a request queued just after the
            // swap does not wait out the second.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Handles go before active.clear(), since they still point into the Transfers. Nothing is
        // queued for these requests.
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        active.clear();
    }
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->options = std::move(options);
    impl_->multi = curl_multi_init();
    // Started last, because run() uses options and multi at once. The raw pointer stays valid
    // because the destructor joins the thread before impl_ is destroyed.
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

// The order is fixed: set quit, wake the worker so it notices without waiting out its poll, join
// it, and only then free the multi handle it was using.
CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quit = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->worker.join();
    curl_multi_cleanup(impl_->multi);
}

void CurlHttpClient::start(uint64_t id, HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->incoming.push_back(std::move(t));
    }
    // Unlike other calls on a multi handle, this one may be made from another thread while the
    // worker is using it.
    curl_multi_wakeup(impl_->multi);
}

void CurlHttpClient::poll() {
    // One reply at a time, so a callback that throws leaves the rest queued for the next poll.
    size_t n;
    {
        std::lock_guard lock(impl_->mutex);
        // The count is taken once, so replies that arrive while callbacks run wait for the next
        // poll, and a callback that keeps sending requests cannot hold the loop here.
        n = impl_->finished.size();
    }
    while (n-- > 0) {
        std::pair<uint64_t, HttpResponse> next;
        {
            std::lock_guard lock(impl_->mutex);
            // A callback may call poll() itself and empty the queue, so the earlier count is not
            // relied on.
            if (impl_->finished.empty()) return;
            next = std::move(impl_->finished.front());
            impl_->finished.pop_front();
        }
        // Called without the lock, because a callback may send a new request and start() takes the
        // same mutex.
        deliver(next.first, next.second);
    }
}

// Waits until as many replies are queued as requests are in flight: with 3 in flight and 2
// finished it keeps waiting, with none it returns true at once. It delivers nothing, so poll()
// must follow. A false result means the time ran out first; a negative timeout counts as zero.
bool CurlHttpClient::waitForReplies(int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    return impl_->finishedChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                           [&] { return impl_->finished.size() >= inFlight(); });
}

}  // namespace engine
