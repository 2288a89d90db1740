// Each transfer owns a small record that the browser's callbacks reach through the fetch's user
// data. The record holds only a weak reference to the client: a client destroyed with transfers in
// flight leaves them to finish on their own (emscripten cannot abort an XMLHttpRequest it has
// started without the browser still writing its reply), and their replies are dropped.
#include "engine/net/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace engine {

struct FetchHttpClient::Impl {
    Options options;
    std::deque<std::pair<uint64_t, HttpResponse>> ready;
    size_t running = 0;
};

namespace {

struct Transfer {
    std::weak_ptr<FetchHttpClient::Impl> client;
    uint64_t id = 0;
    std::string method, body;
    std::vector<std::string> headerText;  // keeps the strings the header list points at
    std::vector<const char*> headerList;
    int timeoutMs = 0;
    double startedMs = 0;
    size_t maxBody = 0;
};

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

HttpHeaders replyHeaders(emscripten_fetch_t* f) {
    HttpHeaders out;
    const size_t n = emscripten_fetch_get_response_headers_length(f);
    if (n == 0) return out;
    std::string text(n + 1, '\0');
    emscripten_fetch_get_response_headers(f, text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (const size_t colon = line.find(':'); colon != std::string::npos)
            out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        at = end + 1;
    }
    return out;
}

void finished(emscripten_fetch_t* f) {
    std::unique_ptr<Transfer> t(static_cast<Transfer*>(f->userData));
    auto client = t->client.lock();
    HttpResponse r;
    // A finished exchange with a status is a reply whatever the status; anything else never
    // became one (refused, cut off, timed out, blocked by the browser).
    if (client && f->readyState == 4 && f->status > 0 && f->status < 1000) {
        if (f->numBytes > t->maxBody) {
            r.transportError = true;
            r.error = "reply too large";
        } else {
            r.status = f->status;
            r.body.assign(f->data ? f->data : "", static_cast<size_t>(f->numBytes));
            r.headers = replyHeaders(f);
        }
    } else if (client) {
        r.transportError = true;
        const double took = emscripten_get_now() - t->startedMs;
        r.error = t->timeoutMs > 0 && took + 1 >= t->timeoutMs
                      ? "timed out after " + std::to_string(t->timeoutMs) + " ms"
                      : "could not connect";
    }
    emscripten_fetch_close(f);
    if (!client) return;
    --client->running;
    client->ready.emplace_back(t->id, std::move(r));
}

}  // namespace

FetchHttpClient::FetchHttpClient() : FetchHttpClient(Options{}) {}
FetchHttpClient::FetchHttpClient(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = options;
}
FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::start(uint64_t id, HttpRequest request) {
    auto fail = [&](std::string why) {
        HttpResponse r;
        r.transportError = true;
        r.error = std::move(why);
        impl_->ready.emplace_back(id, std::move(r));
    };
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        return fail("unsupported protocol");
    auto t = std::make_unique<Transfer>();
    t->client = impl_;
    t->id = id;
    t->method = methodName(request.method);
    t->timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : 0;
    t->maxBody = impl_->options.maxBodyBytes;
    for (auto& [k, v] : request.headers) {
        if (k.empty() || hasLineBreak(k) || hasLineBreak(v) || k.find(':') != std::string::npos)
            return fail("invalid header");
        t->headerText.push_back(k);
        t->headerText.push_back(v);
    }
    for (const auto& s : t->headerText) t->headerList.push_back(s.c_str());
    t->headerList.push_back(nullptr);
    if (request.method == HttpMethod::Post) t->body = std::move(request.body);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, t->method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(t->timeoutMs);
    attr.requestHeaders = t->headerList.data();
    if (request.method == HttpMethod::Post) {
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
    }
    attr.onsuccess = finished;
    attr.onerror = finished;
    t->startedMs = emscripten_get_now();
    attr.userData = t.get();
    ++impl_->running;
    Transfer* raw = t.release();  // owned by the fetch until finished() takes it back
    if (!emscripten_fetch(&attr, request.url.c_str())) {
        delete raw;
        --impl_->running;
        fail("could not start the transfer");
    }
}

void FetchHttpClient::poll() {
    // Replies that arrive while callbacks run wait for the next poll, as on the desktop.
    auto batch = std::move(impl_->ready);
    impl_->ready.clear();
    for (auto& [id, response] : batch) deliver(id, response);
}

bool FetchHttpClient::waitForReplies(int) {
    return impl_->running == 0;
}

}  // namespace engine
