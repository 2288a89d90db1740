#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace slots {

// `onScreenPrint`, the on-screen log: time-stamped lines kept in memory, newest first, so that the
// developer console can show them on the device. Never saved. Start-up makes one only in developer
// mode; the game log's lines feed it (see the start-up's developer step).
class OnScreenPrint {
  public:
    // A long session must not grow the list without end: past `limit` lines the oldest go.
    static constexpr size_t kDefaultLimit = 2000;
    using Now = std::function<int64_t()>;  // whole seconds since the epoch

    explicit OnScreenPrint(Now now, size_t limit = kDefaultLimit) : now_(std::move(now)), limit_(limit) {}

    // Stores "hh:mm:ss : text" (12-hour clock, local time) at the front; an absent or empty text is not
    // stored.
    void add(const std::optional<std::string>& text);
    const std::deque<std::string>& getPrintStatements() const { return lines_; }

  private:
    Now now_;
    size_t limit_;
    std::deque<std::string> lines_;
};

}  // namespace slots
