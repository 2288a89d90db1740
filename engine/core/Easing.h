#pragma once

namespace engine {

// Easing curves: progress in [0, 1] -> eased progress (0 at the start, 1 at the target).
enum class Easing { Linear, InSine, OutSine, InOutBack, OutExpo, OutBounce, ContinuousLoop };

double ease(Easing curve, double t);  // t is clamped to [0, 1]

}  // namespace engine
