/*
 * Maps clamped progress to an eased value through one switch, with the four-arc bounce in a
 * helper.
 */
#include "engine/core/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
double outBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    // The comma shifts t to the arc's lowest point first: 0.5 becomes about -0.045, giving about
    // 0.766.
    if (t < 2 / d) return t -= 1.5 / d, n * t * t + 0.75;
    if (t < 2.5 / d) return t -= 2.25 / d, n * t * t + 0.9375;
    return t -= 2.625 / d, n * t * t + 0.984375;
}
}  // namespace

double ease(Easing curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case Easing::Linear:
            return t;
        case Easing::InSine:
            return 1 - std::cos(t * std::numbers::pi / 2);
        case Easing::OutSine:
            return std::sin(t * std::numbers::pi / 2);
        case Easing::InOutBack: {
            constexpr double s = 1.70158 * 1.525;
            // Leaves [0, 1] on purpose: t = 0.25 gives about -0.1, and the second half overshoots
            // 1 likewise.
            if (t < 0.5) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
            const double u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Easing::OutExpo:
            // The power term is still about 0.001 at t = 1, so the end is returned exactly.
            return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
        case Easing::OutBounce:
            return outBounce(t);
        case Easing::ContinuousLoop:
            return t < 0.5 ? 2 * t : 2 - 2 * t;  // there by halfway, back at the end
    }
    return t;
}

}  // namespace engine
