#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/platform/Files.h"

namespace slots {

using Json = nlohmann::ordered_json;

// The analytics queue, `cacheTable.json` in the documents folder: {"requests": {device id: [record,
// ...]}}, oldest first. Read once when the client loads; written whole (atomically) after every change.
class CountlyQueue {
  public:
    static constexpr const char* kFile = "cacheTable.json";
    static constexpr size_t kBatchSize = 100;

    // What loading found. A file that is there but cannot be used (unreadable, not JSON, not of this
    // form) is moved aside as cacheTable.json.bad...; when even that fails it is left as it is and this
    // run never writes over it (the queue lives in memory only).
    enum class Loaded { Missing, Read, KeptAside, Held };
    struct LoadResult {
        Loaded kind = Loaded::Missing;
        std::string keptAs;
    };

    explicit CountlyQueue(engine::Files& files) : files_(files) {}
    LoadResult load();

    // `verifyCacheTable`: "requests" and the device's list exist.
    void verify(const std::string& deviceId);
    void append(const std::string& deviceId, Json record);  // and writes the file

    // The next bulk batch: the first device's first records (at most kBatchSize), those without a
    // device_id left out of `records` but counted in `taken`. Nothing when the first device's list is
    // empty (its entry is removed) or there is no device at all.
    struct Batch {
        std::string deviceId;
        size_t taken = 0;       // records at the head of the list the batch stands for
        size_t listBefore = 0;  // the list's length when the batch was taken
        Json records = Json::array();
    };
    std::optional<Batch> takeBatch();
    // Removes the first `count` records of the device's list (they were acknowledged) and writes.
    void remove(const std::string& deviceId, size_t count);

    size_t size(const std::string& deviceId) const;  // records queued for the device
    size_t total() const;                            // records queued for every device
    const Json& table() const { return table_; }
    bool held() const { return held_; }

  private:
    void save();
    Json* list(const std::string& deviceId);

    engine::Files& files_;
    Json table_ = Json{{"requests", Json::object()}};
    bool held_ = false;
};

}  // namespace slots
