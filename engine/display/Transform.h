/*
 * Carries points and axis-aligned boxes from one coordinate space to another, and back through the
 * inverse. Products chain the spaces, the outer one on the left. All of it is plain values without
 * shared state; the one order to keep is to check invertible() before relying on inverse().
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

struct Point {
    double x = 0, y = 0;
};

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
    // Edges count as inside, so a zero-size box still contains its own corner.
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    // Whether the two share an area (touching edges do not).
    bool intersects(const Bounds& o) const {
        return std::min(xMax, o.xMax) > std::max(xMin, o.xMin) && std::min(yMax, o.yMax) > std::max(yMin, o.yMin);
    }
};

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Degrees, clockwise on screen (y grows downwards).
    static Transform rotate(double degrees) {
        const double r = degrees * std::numbers::pi / 180.0, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Order matters: translate(10, 0) * scale(2, 2) sends x = 3 to 16, the reverse product to 26.
    Transform operator*(const Transform& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double determinant() const { return a * d - b * c; }
    bool invertible() const { return std::abs(determinant()) > 1e-12; }
    Transform inverse() const {
        const double det = determinant();
        // A collapsed map, such as a scale of 0, has no inverse; the all-zero result sends every
        // finite point to (0, 0) instead of dividing by almost nothing.
        if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Bounds map(const Bounds& r) const {
        // An affine map has its extremes at the corners, so four points suffice. The result
        // encloses the turned box: 4 x 2 rotated by 45 degrees gives about 4.24 x 4.24.
        const Point p[4] = {apply({r.xMin, r.yMin}), apply({r.xMax, r.yMin}), apply({r.xMin, r.yMax}),
                            apply({r.xMax, r.yMax})};
        Bounds out{p[0].x, p[0].y, p[0].x, p[0].y};
        for (auto& q : p) {
            out.xMin = std::min(out.xMin, q.x), out.xMax = std::max(out.xMax, q.x);
            out.yMin = std::min(out.yMin, q.y), out.yMax = std::max(out.yMax, q.y);
        }
        return out;
    }
};

}  // namespace engine
