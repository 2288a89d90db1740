/*
 * Tests touches on a circle and measures a line's extent, both in the object's own coordinates.
 */
#include "engine/display/Shapes.h"

#include <algorithm>

namespace engine {

bool Circle::hitLocal(double lx, double ly) const {
    // The centre comes from the bounds, so it follows the anchor.
    const Bounds b = localBounds();
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    return (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) <= radius * radius;
}

Bounds Line::localBounds() const {
    if (points.empty()) return {};
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (auto& p : points) {
        b.xMin = std::min(b.xMin, p.x), b.xMax = std::max(b.xMax, p.x);
        b.yMin = std::min(b.yMin, p.y), b.yMax = std::max(b.yMax, p.y);
    }
    // The stroke straddles the path, so width 4 adds 2 per side.
    const double half = strokeWidth / 2;
    return {b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
}

}  // namespace engine
