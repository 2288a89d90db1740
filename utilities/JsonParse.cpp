// The bounded one-pass JSON parser: our own SAX handler builds the ordered value with a hash index per
// open record (JsonKeyIndex) and refuses a text nested deeper than its bound; the parser itself is
// nlohmann's, which keeps its own nesting on the heap.
#include "utilities/JsonParse.h"

#include <cmath>

#include "utilities/JsonKeyIndex.h"

namespace slots {

namespace {

// Builds the value as nlohmann's DOM parser would, minus its linear walk per key and its unbounded
// nesting: one frame per open list or record, each record frame with the index of its keys.
class BoundedBuilder {
  public:
    explicit BoundedBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return std::isfinite(v) && put(Json(v));  // nlohmann refuses these too; kept for certain
    }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        Frame& f = frames_.back();
        auto& object = f.value.get_ref<Json::object_t&>();
        if (auto at = f.index.find(object, k)) {
            f.member = *at;  // a repeated key: first place, last value
        } else {
            appendMember(object, std::move(k), Json());
            f.member = object.size() - 1;
            f.index.added(object, f.member);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

    std::optional<Json> result() { return done_ ? std::optional<Json>(std::move(root_)) : std::nullopt; }

  private:
    struct Frame {
        Json value;
        JsonKeyIndex index;  // records only
        size_t member = 0;   // records: where the next value goes
    };
    bool open(Json container) {
        if (static_cast<int>(frames_.size()) >= maxDepth_) return false;
        frames_.push_back(Frame{std::move(container), {}, 0});
        return true;
    }
    bool close() {
        Json done = std::move(frames_.back().value);
        frames_.pop_back();
        return put(std::move(done));
    }
    bool put(Json v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            done_ = true;
            return true;
        }
        Frame& f = frames_.back();
        if (f.value.is_array())
            f.value.get_ref<Json::array_t&>().push_back(std::move(v));
        else
            (f.value.get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(f.member))->second =
                std::move(v);
        return true;
    }

    int maxDepth_;
    std::vector<Frame> frames_;
    Json root_;
    bool done_ = false;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
    BoundedBuilder builder(maxDepth);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true)) return std::nullopt;
    return builder.result();
}

}  // namespace slots
