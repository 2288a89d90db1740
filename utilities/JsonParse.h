#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace slots {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and records a document may have (the record itself is depth 1). The
// player store nests a few levels at most; every reader and writer of JSON recurses once per level, so a
// deeper text is refused at the door rather than allowed to overflow the stack later.
inline constexpr int kMaxJsonDepth = 64;
// JSON text decoded in one pass, in time linear in its length whatever its records hold (ordered_json's
// own parser walks a record for every key it adds). Nothing when the text does not decode, or nests
// deeper than maxDepth. A key given twice keeps its first place and its last value, as nlohmann does.
std::optional<Json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace slots
