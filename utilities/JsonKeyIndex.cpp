// Open addressing with linear probing over a power-of-two table kept at most half full. A slot holds
// a member's position plus one; the key itself is read back from the object, so the index costs four
// bytes a slot and never holds a pointer that the object's growth could leave dangling.
#include "utilities/JsonKeyIndex.h"

#include <functional>

namespace slots {

namespace {
size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}
const std::string& keyAt(const Json::object_t& object, size_t position) {
    return (object.begin() + position)->first;
}
}  // namespace

void JsonKeyIndex::build(const Object& object) {
    size_t capacity = 8;
    while (capacity < 2 * object.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    count_ = 0;
    for (size_t i = 0; i < object.size(); ++i) insert(object, i);
}

void JsonKeyIndex::insert(const Object& object, size_t position) {
    const size_t mask = slots_.size() - 1;
    size_t slot = hashOf(keyAt(object, position)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(position + 1);
    ++count_;
}

std::optional<size_t> JsonKeyIndex::find(const Object& object, std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hashOf(key) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const size_t position = slots_[slot] - 1;
        if (position < object.size() && keyAt(object, position) == key) return position;
    }
    return std::nullopt;
}

void JsonKeyIndex::added(const Object& object, size_t position) {
    if (slots_.empty() || 2 * (count_ + 1) > slots_.size())
        build(object);  // includes the new member
    else
        insert(object, position);
}

}  // namespace slots
