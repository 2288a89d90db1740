#pragma once
#include <chrono>
#include <cstdint>

namespace engine {

// Milliseconds since the program started. Game code reads time only through this.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;  // milliseconds since start
};

// Test and headless clock: time moves only when the runtime advances it.
class VirtualClock final : public Clock {
  public:
    double nowMs() const override { return now_; }
    void set(double ms) { now_ = ms; }  // jump to an absolute time

  private:
    double now_ = 0;
};

// Desktop clock: a monotonic clock started at construction.
class SteadyClock final : public Clock {
  public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    double nowMs() const override;

  private:
    std::chrono::steady_clock::time_point start_;
};

// Whole seconds since the epoch. It follows `Clock`, so in a driven run the wall clock starts where it
// was set and moves with virtual time.
class WallClock {
  public:
    explicit WallClock(const Clock& clock);
    int64_t now() const;             // whole seconds since the epoch
    void set(int64_t epochSeconds);  // from this moment the wall clock reads this value

  private:
    const Clock& clock_;
    int64_t baseSeconds_;
    double baseMs_;
};

// A moment's time of day on the device's local clock (its time zone), 24-hour.
struct LocalTimeOfDay {
    int hour = 0, minute = 0, second = 0;
};
LocalTimeOfDay localTimeOfDay(int64_t epochSeconds);

}  // namespace engine
