#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/platform/Files.h"

namespace slots {

// Writes one document of the documents folder on a thread of its own, so that the event thread never
// waits for the disk. Each write is whole and atomic (temporary file, fsync, rename): a kill at any
// moment leaves the old file or a newer one. Only the newest text matters, so a write handed over
// while the thread is busy replaces one that is still waiting. The thread reports nothing back: a
// write that fails is silent (the next change writes the whole document again). Where the platform
// has no threads of our own (a browser page) each write is made at once, on the caller's thread.
class DocumentWriter {
  public:
    // Makes the document's text. It runs on the writer's thread, so it must hold only what no one else
    // changes (copies, or shared texts that are never written to again).
    using Text = std::function<std::string()>;

    DocumentWriter(engine::Files& files, std::string fileName);
    ~DocumentWriter();  // writes what is still waiting, then ends the thread
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    void write(Text text);  // returns at once
    void flush();           // returns once everything handed over so far is on disk (or failed)
    bool caughtUp();        // whether it is so now; never waits for the disk

  private:
    void run();
    void writeNow(const Text& text);

    engine::Files& files_;
    const std::string fileName_;
    std::mutex m_;
    std::condition_variable wake_, written_;
    std::optional<Text> waiting_;
    uint64_t handedOver_ = 0;  // writes handed over so far
    uint64_t done_ = 0;        // of those, the ones written or passed over for a newer one
    bool stop_ = false;
    std::thread thread_;  // started with the first write
};

}  // namespace slots
