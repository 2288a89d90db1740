#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "services/analytics/DocumentWriter.h"

namespace slots {

using Json = nlohmann::ordered_json;

// The analytics queue, `cacheTable.json` in the documents folder: {"requests": {device id: [record,
// ...]}}, oldest first. Read once when the client loads; after every change the whole file is written
// again (atomically) on a writer thread. Each record is kept as its JSON text, made once when it is
// queued, so a write only joins the texts. At most maxRecords records are kept: past that the oldest
// go, as Countly's own SDKs drop their oldest stored requests.
class CountlyQueue {
  public:
    static constexpr const char* kFile = "cacheTable.json";
    static constexpr size_t kBatchSize = 100;
    // Countly's SDKs keep 1,000 stored requests by default; an ad event is a few hundred bytes, so the
    // file stays well under a megabyte however long the device is offline.
    static constexpr size_t kMaxRecords = 1000;

    // What loading found. A file that is there but cannot be used (unreadable, not JSON, not of this
    // form) is moved aside as cacheTable.json.bad...; when even that fails it is left as it is and this
    // run never writes over it (the queue lives in memory only).
    enum class Loaded { Missing, Read, KeptAside, Held };
    struct LoadResult {
        Loaded kind = Loaded::Missing;
        std::string keptAs;
        size_t dropped = 0;  // the oldest records of a file that held more than maxRecords
    };

    explicit CountlyQueue(engine::Files& files, size_t maxRecords = kMaxRecords);
    LoadResult load();

    // `verifyCacheTable`: "requests" and the device's list exist.
    void verify(const std::string& deviceId);
    // Queues the record at the end of the device's list and writes the file; returns how many of the
    // oldest records went to make room.
    size_t append(const std::string& deviceId, const Json& record);

    // The next bulk batch: the first device's first records (at most kBatchSize), those without a
    // device_id left out of `records` but counted in `taken`. Nothing when the first device's list is
    // empty (its entry is removed) or there is no device at all.
    struct Batch {
        std::string deviceId;
        size_t taken = 0;       // records at the head of the list the batch stands for
        size_t listBefore = 0;  // the list's length when the batch was taken
        size_t sent = 0;        // records in `records`
        std::string records = "[]";  // their JSON list, as the bulk request carries it
        uint64_t last = 0;           // the newest record taken (records queued since are newer)
    };
    std::optional<Batch> takeBatch();
    // Removes the batch's records that are still queued (it was acknowledged, or can never be sent)
    // and writes the file. Records queued since, or dropped meanwhile, are left as they are.
    void remove(const Batch& batch);

    size_t size(const std::string& deviceId) const;  // records queued for the device
    size_t total() const { return total_; }          // records queued for every device
    size_t maxRecords() const { return maxRecords_; }
    bool held() const { return held_; }
    std::string text() const;  // the file's text for the queue as it is now
    // Returns once the file holds the queue as it is now (exit and suspend: the app may be ended next).
    void flush();
    bool onDisk() const;  // the file holds the queue as it is now; never waits

  private:
    using Text = std::shared_ptr<const std::string>;  // never changed once made: the writer reads it
    struct Record {
        uint64_t seq;   // the order of queueing, across devices
        Text text;
        bool sendable;  // a record with a device_id
    };
    struct DeviceList {
        std::string id;
        Text key;  // the id as JSON text
        std::deque<Record> records;
    };
    // What the writer joins: the texts as they are now, shared, not copied.
    struct Snapshot {
        Text head, tail;
        std::vector<std::pair<Text, std::vector<Text>>> lists;
        std::string join() const;
    };

    void save();
    DeviceList* list(const std::string& deviceId);
    Record record(const Json& value);
    size_t dropOldest();  // down to maxRecords
    Snapshot snapshot() const;

    engine::Files& files_;
    size_t maxRecords_;
    // The file's record around the requests' object: "{...,\"requests\":" and "...}", so that members a
    // file had beside "requests" are written back as they were read.
    Text head_, tail_;
    std::vector<DeviceList> devices_;  // in the file's order
    size_t total_ = 0;
    uint64_t nextSeq_ = 1;
    bool held_ = false;
    std::unique_ptr<DocumentWriter> writer_;  // last, so it ends (writing what waits) first
};

}  // namespace slots
