#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace slots::wheel {

inline constexpr int kWedges = 14;
inline constexpr double kWedgeAngle = 360.0 / kWedges;  // w
// Base values in wedge order, clockwise from wedge 1; a wedge pays its value times the level.
inline constexpr std::array<int, kWedges> kBaseValues{150, 75,   250, 500, 225, 200, 100,
                                                      75,  1000, 275, 300, 750, 50,  750};

int wedgeStart(int wedge);  // s(i) = floor((i - 1) * w): 0, 25, 51, ... 334
// The wedge under the pointer (at the top, 270 degrees in the unturned wheel's frame) for a wheel
// turned clockwise by `rotation` degrees; 1..14.
int pointerWedge(double rotation);

// A wedge's label: "$" and the value, at the size its length allows.
struct Label {
    std::string text;
    double size = 40;
};
Label wedgeLabel(double value);

// One spin of the wheel, stepped once per 60 Hz frame. Angles and speeds are kept in hundredths of a
// degree as whole numbers: the speeds move by 0.5 and 0.02, which doubles cannot add exactly, and a
// spin must land on the same wedge for the same start and hold time on every machine.
class WheelSpin {
  public:
    enum class Phase { Accelerating, Holding, Decelerating, Stopping, Stopped };
    static constexpr int64_t kFull = 36000;  // 360 degrees

    WheelSpin(int startDegrees, int holdMs);
    // A spin already under way, at a rotation and speed (whole hundredths of a degree) in a phase
    // past the hold: for the developer console and tests that look at one stretch of a spin.
    static WheelSpin under(double rotation, double speed, Phase phase);
    // One frame; true in the frame the wheel stops (its rotation is then the target).
    bool step();

    Phase phase() const { return phase_; }
    double rotation() const { return static_cast<double>(rotation_) / 100; }  // degrees
    double speed() const { return static_cast<double>(speed_) / 100; }        // degrees a frame
    std::optional<int> target() const;  // degrees, once chosen: a wedge start or -1
    int64_t steps() const { return steps_; }
    int wedge() const;  // under the pointer, once stopped

  private:
    int64_t rotation_;
    int64_t speed_ = 10;
    int64_t holdMs_;
    int64_t holdFrom_ = 0;  // the step in which the hold began
    int64_t steps_ = 0;
    std::optional<int64_t> target_;
    Phase phase_ = Phase::Accelerating;
};

}  // namespace slots::wheel
