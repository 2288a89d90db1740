#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slots {

using Json = nlohmann::ordered_json;

// Where each key of one ordered JSON object sits, found by hash. ordered_json keeps its members in a
// vector and finds a key by walking it, so a record of n fields took n² steps to parse and to fill;
// with this beside it a look-up is one hash. The index holds positions only (never pointers
// into the object), so it stays right while the object grows; a removal needs `build` again.
class JsonKeyIndex {
  public:
    using Object = Json::object_t;

    void build(const Object& object);                                              // every member, O(size)
    std::optional<size_t> find(const Object& object, std::string_view key) const;  // its position
    void added(const Object& object, size_t position);  // object[position] was just appended
    size_t size() const { return count_; }

  private:
    void insert(const Object& object, size_t position);
    std::vector<uint32_t> slots_;  // position + 1; 0 is an empty slot
    size_t count_ = 0;
};

// Appends a member without ordered_json's walk for an existing key: the caller knows it is new.
inline Json& appendMember(Json::object_t& object, std::string key, Json value) {
    auto& members = static_cast<Json::object_t::Container&>(object);
    members.emplace_back(std::move(key), std::move(value));
    return members.back().second;
}

}  // namespace slots
