// The queue file. Its invariant: table_ is {"requests": {id: [records]}} at all times (a loaded file
// of any other form is kept aside and replaced by an empty queue), records are only appended at the
// end of a list and only removed from its head, and every change is written whole through the same
// temporary-file-and-rename as the player store, so a process killed at any moment leaves the file as
// it was before or after the change, never torn.
#include "services/analytics/CountlyQueue.h"

#include "utilities/JsonFiles.h"

namespace slots {

namespace {

bool hasTheQueueForm(const Json& j) {
    if (!j.is_object()) return false;
    auto requests = j.find("requests");
    if (requests == j.end()) return true;  // verify() adds it
    if (!requests->is_object()) return false;
    for (const auto& list : *requests)
        if (!list.is_array()) return false;
    return true;
}

}  // namespace

CountlyQueue::LoadResult CountlyQueue::load() {
    LoadResult result;
    LoadedTable t = loadTableChecked(files_, kFile);
    switch (t.kind) {
        case LoadedTable::Kind::Missing:
            return result;
        case LoadedTable::Kind::Decoded:
            if (hasTheQueueForm(t.value)) {
                table_ = std::move(t.value);
                if (!table_.contains("requests")) table_["requests"] = Json::object();
                result.kind = Loaded::Read;
                return result;
            }
            t.keptAs = keepAside(files_, kFile).value_or("");
            break;
        case LoadedTable::Kind::Unreadable:
            t.keptAs = keepAside(files_, kFile).value_or("");
            break;
        case LoadedTable::Kind::Undecodable:
            break;  // loadTableChecked has tried to keep it aside
    }
    if (t.keptAs.empty()) {
        held_ = true;
        result.kind = Loaded::Held;
    } else {
        result.kind = Loaded::KeptAside;
        result.keptAs = t.keptAs;
    }
    return result;
}

void CountlyQueue::verify(const std::string& deviceId) {
    Json& requests = table_["requests"];
    if (!requests.contains(deviceId)) requests[deviceId] = Json::array();
}

Json* CountlyQueue::list(const std::string& deviceId) {
    Json& requests = table_["requests"];
    auto it = requests.find(deviceId);
    return it == requests.end() ? nullptr : &*it;
}

void CountlyQueue::append(const std::string& deviceId, Json record) {
    verify(deviceId);
    list(deviceId)->push_back(std::move(record));
    save();
}

std::optional<CountlyQueue::Batch> CountlyQueue::takeBatch() {
    Json& requests = table_["requests"];
    if (requests.empty()) return std::nullopt;
    auto first = requests.begin();
    if (first->empty()) {
        requests.erase(first.key());
        return std::nullopt;
    }
    Batch b;
    b.deviceId = first.key();
    b.listBefore = first->size();
    b.taken = std::min(kBatchSize, b.listBefore);
    for (size_t i = 0; i < b.taken; ++i) {
        const Json& r = (*first)[i];
        if (r.is_object() && r.contains("device_id")) b.records.push_back(r);
    }
    return b;
}

void CountlyQueue::remove(const std::string& deviceId, size_t count) {
    Json* l = list(deviceId);
    if (!l || count == 0) return;
    auto& a = l->get_ref<Json::array_t&>();
    a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(count, a.size())));
    save();
}

size_t CountlyQueue::size(const std::string& deviceId) const {
    const Json& requests = table_["requests"];
    auto it = requests.find(deviceId);
    return it == requests.end() ? 0 : it->size();
}

size_t CountlyQueue::total() const {
    size_t n = 0;
    for (const auto& l : table_["requests"]) n += l.size();
    return n;
}

void CountlyQueue::save() {
    if (held_) return;
    saveTable(files_, table_, kFile);
}

}  // namespace slots
