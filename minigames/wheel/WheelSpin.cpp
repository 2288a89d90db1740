// The wheel's motion per frame, in this order: speed up (0.5 a frame until 8 or more, then hold),
// after the hold time slow down (0.02 a frame until 1 or less), turn, and once stopping creep on to
// the next wedge start (or snap to -1 past the last one). The hold is a timer in the game; here it
// ends in the first frame at or after the hold time, counted in frames, which is when that timer
// fires at 60 frames a second.
#include "minigames/wheel/WheelSpin.h"

#include <cmath>

namespace slots::wheel {

int wedgeStart(int wedge) {
    return static_cast<int>(std::floor((wedge - 1) * kWedgeAngle));
}

int pointerWedge(double rotation) {
    double a = 270 - rotation;
    if (a > 360) a -= 360;
    const int w = a < 0 ? kWedges - static_cast<int>(std::ceil(-a / kWedgeAngle)) + 1
                        : static_cast<int>(std::ceil(a / kWedgeAngle));
    // A pointer exactly on a border (never a wheel's stop, which is a wedge start) reads as the
    // wedge next to it rather than as no wedge.
    return w < 1 ? 1 : w > kWedges ? kWedges : w;
}

Label wedgeLabel(double value) {
    Label l;
    l.text = "$" + std::to_string(static_cast<long long>(value));
    l.size = l.text.size() == 7 ? 28 : l.text.size() == 6 ? 30 : 40;
    return l;
}

WheelSpin::WheelSpin(int startDegrees, int holdMs)
    : rotation_(int64_t{startDegrees} * 100), holdMs_(holdMs) {}

WheelSpin WheelSpin::under(double rotation, double speed, Phase phase) {
    WheelSpin s(0, 0);
    s.rotation_ = static_cast<int64_t>(std::llround(rotation * 100));
    s.speed_ = static_cast<int64_t>(std::llround(speed * 100));
    s.phase_ = phase == Phase::Holding || phase == Phase::Accelerating ? Phase::Decelerating : phase;
    return s;
}

bool WheelSpin::step() {
    if (phase_ == Phase::Stopped) return false;
    ++steps_;
    // The hold's timer fires between frames, so the frame after it already slows down.
    if (phase_ == Phase::Holding && (steps_ - holdFrom_) * 1000 >= holdMs_ * 60) phase_ = Phase::Decelerating;
    if (phase_ == Phase::Accelerating) {
        speed_ += 50;
        if (speed_ >= 800) phase_ = Phase::Holding, holdFrom_ = steps_;
    }
    if (phase_ == Phase::Decelerating) {
        speed_ -= 2;
        if (speed_ <= 100) phase_ = Phase::Stopping;
    }
    rotation_ += speed_;
    const int64_t r = rotation_;
    if (rotation_ >= kFull) rotation_ = 0;
    if (phase_ != Phase::Stopping) return false;
    if (!target_) {
        target_ = -100;
        for (int i = 1; i <= kWedges; ++i)
            if (int64_t{wedgeStart(i)} * 100 > r) {
                target_ = int64_t{wedgeStart(i)} * 100;
                break;
            }
    }
    if (*target_ > r) return false;
    rotation_ = *target_;
    phase_ = Phase::Stopped;
    return true;
}

std::optional<int> WheelSpin::target() const {
    if (!target_) return std::nullopt;
    return static_cast<int>(*target_ / 100);
}

int WheelSpin::wedge() const {
    return pointerWedge(rotation());
}

}  // namespace slots::wheel
