// The writer's thread sleeps until a text is waiting, takes the newest, makes and writes it outside the
// lock, and counts every write handed over up to it as done (the older ones were passed over). It ends
// only when told to and nothing is waiting, so a text handed over before the end is always written.
#include "services/analytics/DocumentWriter.h"

#include <exception>
#include <utility>

#include "engine/platform/Threads.h"

namespace slots {

DocumentWriter::DocumentWriter(engine::Files& files, std::string fileName)
    : files_(files), fileName_(std::move(fileName)) {}

DocumentWriter::~DocumentWriter() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void DocumentWriter::write(Text text) {
    if (!engine::kBackgroundThreads) {
        // No thread to hand it to (a browser page): written now, and so never waiting.
        writeNow(text);
        return;
    }
    {
        std::lock_guard lock(m_);
        waiting_ = std::move(text);
        ++handedOver_;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void DocumentWriter::flush() {
    std::unique_lock lock(m_);
    written_.wait(lock, [this] { return done_ == handedOver_; });
}

bool DocumentWriter::caughtUp() {
    std::lock_guard lock(m_);
    return done_ == handedOver_;
}

void DocumentWriter::run() {
    std::unique_lock lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_.has_value() || stop_; });
        if (!waiting_) return;
        Text text = std::move(*waiting_);
        waiting_.reset();
        const uint64_t upTo = handedOver_;
        lock.unlock();
        writeNow(text);
        text = nullptr;  // what it held goes here, not under the lock
        lock.lock();
        done_ = upTo;
        written_.notify_all();
    }
}

void DocumentWriter::writeNow(const Text& text) {
    try {
        files_.writeDocumentAtomic(fileName_, text());
    } catch (const std::exception&) {
        // Out of memory for the text: as any failed write, silent; the next change tries again.
    }
}

}  // namespace slots
