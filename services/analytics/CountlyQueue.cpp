// The queue file. Its invariants: the queue is {"requests": {id: [records]}} at all times (a loaded
// file of any other form is kept aside and replaced by an empty queue); records are only appended at
// the end of a list and only removed from its head (acknowledged, or the oldest past the cap); each
// record's JSON text is made once, when it is queued or read, and never changed, so the file's text is
// the join of those texts, byte for byte what dumping the whole record would give. Every change hands
// a snapshot of the texts to the writer thread, which writes the file whole through the same
// temporary-file-fsync-rename as the player store: a process killed at any moment leaves the file as
// it was before or after a change, never torn, and the event thread never waits for the disk.
#include "services/analytics/CountlyQueue.h"

#include <algorithm>

#include "services/analytics/CountlyRequests.h"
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

std::shared_ptr<const std::string> shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

CountlyQueue::CountlyQueue(engine::Files& files, size_t maxRecords)
    : files_(files),
      maxRecords_(std::max<size_t>(1, maxRecords)),
      head_(shared("{\"requests\":")),
      tail_(shared("}")) {}

CountlyQueue::Record CountlyQueue::record(const Json& value) {
    return Record{nextSeq_++, shared(jsonText(value)), value.is_object() && value.contains("device_id")};
}

CountlyQueue::LoadResult CountlyQueue::load() {
    LoadResult result;
    LoadedTable t = loadTableChecked(files_, kFile);
    switch (t.kind) {
        case LoadedTable::Kind::Missing:
            return result;
        case LoadedTable::Kind::Decoded:
            if (hasTheQueueForm(t.value)) {
                t.text.clear();
                t.text.shrink_to_fit();
                const Json& top = t.value;
                // Members beside "requests" keep their places; a file without "requests" gets it last.
                std::string head = "{", tail;
                bool afterRequests = false;
                for (auto m = top.begin(); m != top.end(); ++m) {
                    if (m.key() == "requests") {
                        afterRequests = true;
                        continue;
                    }
                    const std::string member = jsonText(Json(m.key())) + ":" + jsonText(m.value());
                    if (afterRequests)
                        tail += "," + member;
                    else
                        head += member + ",";
                }
                head_ = shared(head + "\"requests\":");
                tail_ = shared(tail + "}");
                // Past the cap the oldest go: the head of the lists in their order, as a bulk send
                // would take them.
                size_t count = 0;
                if (auto r = top.find("requests"); r != top.end())
                    for (const auto& l : *r) count += l.size();
                size_t drop = count > maxRecords_ ? count - maxRecords_ : 0;
                result.dropped = drop;
                if (auto r = top.find("requests"); r != top.end())
                    for (auto l = r->begin(); l != r->end(); ++l) {
                        verify(l.key());
                        DeviceList& into = devices_.back();
                        const size_t skip = std::min(drop, l->size());
                        drop -= skip;
                        for (size_t i = skip; i < l->size(); ++i) into.records.push_back(record((*l)[i]));
                        total_ += into.records.size();
                    }
                result.kind = Loaded::Read;
                if (result.dropped > 0) save();  // the next launch reads the bounded file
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
    if (!list(deviceId)) devices_.push_back(DeviceList{deviceId, shared(jsonText(Json(deviceId))), {}});
}

CountlyQueue::DeviceList* CountlyQueue::list(const std::string& deviceId) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceList& l) { return l.id == deviceId; });
    return it == devices_.end() ? nullptr : &*it;
}

size_t CountlyQueue::append(const std::string& deviceId, const Json& value) {
    verify(deviceId);
    list(deviceId)->records.push_back(record(value));
    ++total_;
    const size_t dropped = dropOldest();
    save();
    return dropped;
}

size_t CountlyQueue::dropOldest() {
    size_t dropped = 0;
    for (DeviceList& l : devices_) {
        while (total_ > maxRecords_ && !l.records.empty()) {
            l.records.pop_front();
            --total_;
            ++dropped;
        }
        if (total_ <= maxRecords_) break;
    }
    return dropped;
}

std::optional<CountlyQueue::Batch> CountlyQueue::takeBatch() {
    if (devices_.empty()) return std::nullopt;
    DeviceList& first = devices_.front();
    if (first.records.empty()) {
        devices_.erase(devices_.begin());
        return std::nullopt;
    }
    Batch b;
    b.deviceId = first.id;
    b.listBefore = first.records.size();
    b.taken = std::min(kBatchSize, b.listBefore);
    std::string text = "[";
    for (size_t i = 0; i < b.taken; ++i) {
        const Record& r = first.records[i];
        if (!r.sendable) continue;
        if (b.sent++ > 0) text += ',';
        text += *r.text;
    }
    text += ']';
    b.records = std::move(text);
    b.last = first.records[b.taken - 1].seq;
    return b;
}

void CountlyQueue::remove(const Batch& batch) {
    DeviceList* l = list(batch.deviceId);
    if (!l) return;
    size_t removed = 0;
    while (!l->records.empty() && l->records.front().seq <= batch.last) {
        l->records.pop_front();
        ++removed;
    }
    if (removed == 0) return;
    total_ -= removed;
    save();
}

size_t CountlyQueue::size(const std::string& deviceId) const {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceList& l) { return l.id == deviceId; });
    return it == devices_.end() ? 0 : it->records.size();
}

CountlyQueue::Snapshot CountlyQueue::snapshot() const {
    Snapshot s{head_, tail_, {}};
    s.lists.reserve(devices_.size());
    for (const DeviceList& l : devices_) {
        std::vector<Text> texts;
        texts.reserve(l.records.size());
        for (const Record& r : l.records) texts.push_back(r.text);
        s.lists.emplace_back(l.key, std::move(texts));
    }
    return s;
}

std::string CountlyQueue::Snapshot::join() const {
    size_t length = head->size() + tail->size() + 2;
    for (const auto& [key, texts] : lists) {
        length += key->size() + 4;
        for (const Text& t : texts) length += t->size() + 1;
    }
    std::string out;
    out.reserve(length);
    out += *head;
    out += '{';
    for (size_t i = 0; i < lists.size(); ++i) {
        if (i > 0) out += ',';
        out += *lists[i].first;
        out += ":[";
        const std::vector<Text>& texts = lists[i].second;
        for (size_t j = 0; j < texts.size(); ++j) {
            if (j > 0) out += ',';
            out += *texts[j];
        }
        out += ']';
    }
    out += '}';
    out += *tail;
    return out;
}

std::string CountlyQueue::text() const {
    return snapshot().join();
}

void CountlyQueue::save() {
    if (held_) return;
    if (!writer_) writer_ = std::make_unique<DocumentWriter>(files_, kFile);
    writer_->write([s = snapshot()] { return s.join(); });
}

void CountlyQueue::flush() {
    if (writer_) writer_->flush();
}

bool CountlyQueue::onDisk() const {
    return !writer_ || writer_->caughtUp();
}

}  // namespace slots
