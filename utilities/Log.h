#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace slots {

using Json = nlohmann::ordered_json;

// The readable dump of a value: a record as its identity text and "{", one "[key] => value" line per
// member (texts quoted), nested records indented under their key, and "}" at the end. A record met
// again in the same dump is written as "*" and its identity instead of being expanded. A plain value
// is written as its text, indented by two spaces.
std::string print_r(const Json& value);

// The game's log: print() writes each argument on a line of its own, skipping absent ones, records
// and lists through print_r. The latest kMaxLines lines are kept (the driver's `dump log`) and every
// line is echoed to a stream when one is given (the windowed game's log file has them all).
class GameLog {
  public:
    // A few lines a spin: a long session must not keep them all in memory.
    static constexpr size_t kMaxLines = 10000;

    explicit GameLog(std::ostream* echo = nullptr) : echo_(echo) {}
    void print(std::initializer_list<std::optional<Json>> args);
    void line(const std::string& text);
    const std::deque<std::string>& lines() const { return lines_; }  // oldest first
    void setEcho(std::ostream* echo) { echo_ = echo; }
    void onLine(std::function<void(const std::string&)> fn) { listener_ = std::move(fn); }

  private:
    std::ostream* echo_;
    std::deque<std::string> lines_;
    std::function<void(const std::string&)> listener_;
};

}  // namespace slots
