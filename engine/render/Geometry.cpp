// Mesh building for the renderer, free of any backend. Every shape becomes triangles in canvas
// coordinates: convex fills are fans around the box centre (so a radial paint is exact on a circle and
// a vertical gradient, being affine in y, is exact on any shape), strokes are bands between an outer
// and an inner outline with matching points, lines are one quad per segment plus round joins.
// Indices always refer to vertices appended by the same call.
#include "engine/render/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Clamping t makes points outside the paint's box take the nearer end colour instead of
// overshooting. Alpha is mixed in the same way as the colour channels.
Color lerp(const Color& a, const Color& b, double t) {
    const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

RenderVertex vertexAt(const Transform& t, Point local, Color c, float u = 0, float v = 0) {
    const Point p = t.apply(local);
    return {static_cast<float>(p.x), static_cast<float>(p.y), c, u, v};
}

// Points of a quarter arc around (cx, cy), from angle a0 to a0 + 90 degrees.
void appendArc(std::vector<Point>& out, double cx, double cy, double r, double a0, int segments) {
    // Both ends are included, so an arc yields segments + 1 points; roundedRectOutline reserves 4
    // * (n + 1) to match.
    for (int i = 0; i <= segments; ++i) {
        const double a = (a0 + 90.0 * i / segments) * std::numbers::pi / 180.0;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

}  // namespace

Color withAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

Color paintColorAt(const Paint& paint, const Bounds& box, Point local, bool atEdge) {
    switch (paint.kind) {
        case Paint::Kind::None:
            return {0, 0, 0, 0};
        case Paint::Kind::Solid:
            return paint.c1;
        case Paint::Kind::VerticalGradient: {
            const double h = box.height();
            // For a box from y 10 to 30, a point at y 15 gets t = 0.25, a quarter of the way from
            // c1 to c2. A box without height takes c1, which avoids dividing by zero.
            return lerp(paint.c1, paint.c2, h > 0 ? (local.y - box.yMin) / h : 0);
        }
        case Paint::Kind::RadialGradient:
            return atEdge ? paint.c2 : paint.c1;
    }
    return paint.c1;
}

int segmentsForArc(double radiusPixels, double degrees) {
    // About one segment per 3 pixels of arc, at least 2 per quarter turn.
    const double arc = std::abs(radiusPixels) * degrees * std::numbers::pi / 180.0;
    // The floor is one segment per 45 degrees: 2 for a quarter turn, 8 for a full circle. For
    // example, radius 30 over 90 degrees is an arc of about 47.1, which gives 16 segments; long
    // arcs stop at 64.
    const int minimum = std::max(2, static_cast<int>(std::ceil(degrees / 45.0)));
    return std::clamp(static_cast<int>(std::ceil(arc / 3.0)), minimum, 64);
}

std::vector<Point> roundedRectOutline(const Bounds& box, double radius, int segmentsPerCorner) {
    // Half the shorter side is the largest radius at which neighbouring corners do not overlap: a
    // 40 x 20 box asked for 15 gets 10.
    const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    std::vector<Point> out;
    if (r <= 0) {
        // A square box has 4 points whatever segmentsPerCorner says, while a rounded one has 4 *
        // (n + 1). Two outlines meant for addRing must therefore both be square or both be rounded
        // with the same n.
        return {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
    }
    const int n = std::max(1, segmentsPerCorner);
    out.reserve(4 * (n + 1));
    // With y down, growing angles turn clockwise. This arc runs from (xMin, yMin + r) to (xMin +
    // r, yMin), and each later arc starts where the straight edge from the previous one ends.
    appendArc(out, box.xMin + r, box.yMin + r, r, 180, n);  // top-left, clockwise on screen (y down)
    appendArc(out, box.xMax - r, box.yMin + r, r, 270, n);
    appendArc(out, box.xMax - r, box.yMax - r, r, 0, n);
    appendArc(out, box.xMin + r, box.yMax - r, r, 90, n);
    return out;
}

std::vector<Point> ellipseOutline(const Bounds& box, int segments) {
    const double cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2;
    const double rx = box.width() / 2, ry = box.height() / 2;
    // Fewer than 3 points enclose no area, and addFilledPolygon would drop them. The loop stops
    // before the full turn because the mesh builders join the last point to the first themselves.
    const int n = std::max(3, segments);
    std::vector<Point> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

void addFilledPolygon(RenderMesh& mesh, const std::vector<Point>& outline, const Bounds& box,
                      const Paint& paint, float alpha, const Transform& toCanvas) {
    if (outline.size() < 3 || paint.kind == Paint::Kind::None) return;
    // The mesh may already hold other shapes, so indices are offset by its present size. With base
    // 0 and 4 outline points the triangles are (0,1,2), (0,2,3), (0,3,4) and (0,4,1); the modulo
    // closes the fan.
    const int base = static_cast<int>(mesh.vertices.size());
    const Point centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    mesh.vertices.push_back(
        vertexAt(toCanvas, centre, withAlpha(paintColorAt(paint, box, centre, false), alpha)));
    for (const Point& p : outline)
        mesh.vertices.push_back(vertexAt(toCanvas, p, withAlpha(paintColorAt(paint, box, p, true), alpha)));
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i)
        mesh.indices.insert(mesh.indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
}

void addRing(RenderMesh& mesh, const std::vector<Point>& outer, const std::vector<Point>& inner, Color color,
             const Transform& toCanvas) {
    // Points are paired by index, so outlines of different lengths add nothing at all.
    if (outer.size() != inner.size() || outer.size() < 2) return;
    const int base = static_cast<int>(mesh.vertices.size());
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        mesh.vertices.push_back(vertexAt(toCanvas, outer[i], color));
        mesh.vertices.push_back(vertexAt(toCanvas, inner[i], color));
    }
    for (int i = 0; i < n; ++i) {
        // Outer points sit at even offsets from base and inner ones at odd. With base 0 and n = 4,
        // the last step has o0 = 6, i0 = 7, o1 = 0, i1 = 1, which joins the band to its start.
        const int o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * ((i + 1) % n), i1 = o1 + 1;
        mesh.indices.insert(mesh.indices.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void addTexturedQuad(RenderMesh& mesh, const Bounds& box, const Bounds& uv, const Paint& paint, float alpha,
                     const Transform& toCanvas) {
    if (paint.kind == Paint::Kind::None) return;
    const int base = static_cast<int>(mesh.vertices.size());
    const Point corners[4] = {
        {box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
    const float us[4] = {float(uv.xMin), float(uv.xMax), float(uv.xMax), float(uv.xMin)};
    const float vs[4] = {float(uv.yMin), float(uv.yMin), float(uv.yMax), float(uv.yMax)};
    // All four corners of a radial paint are c2, so two triangles would show c2 alone; a fifth
    // vertex in the middle brings in c1. Other paints keep to 4 vertices and 6 indices, the form
    // SdlPainter::copyAsRect needs for its plain copy.
    const bool radial = paint.kind == Paint::Kind::RadialGradient;
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back(vertexAt(toCanvas, corners[i],
                                         withAlpha(paintColorAt(paint, box, corners[i], true), alpha), us[i],
                                         vs[i]));
    if (!radial) {
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        return;
    }
    const Point centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    mesh.vertices.push_back(vertexAt(toCanvas, centre, withAlpha(paint.c1, alpha),
                                     float((uv.xMin + uv.xMax) / 2), float((uv.yMin + uv.yMax) / 2)));
    for (int i = 0; i < 4; ++i)
        mesh.indices.insert(mesh.indices.end(), {base + 4, base + i, base + (i + 1) % 4});
}

void addPolyline(RenderMesh& mesh, const std::vector<Point>& points, double width, Color color,
                 const Transform& toCanvas) {
    if (points.size() < 2 || width <= 0) return;
    const double half = width / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point a = points[i], b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Repeated points have no direction, and the normal below would divide by zero.
        if (len <= 0) continue;
        // This is the segment's unit normal times half the width. From (0,0) to (10,0) with width
        // 4 it is (0,2), so the quad spans y -2 to 2.
        const double nx = -dy / len * half, ny = dx / len * half;
        const int base = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back(vertexAt(toCanvas, {a.x + nx, a.y + ny}, color));
        mesh.vertices.push_back(vertexAt(toCanvas, {b.x + nx, b.y + ny}, color));
        mesh.vertices.push_back(vertexAt(toCanvas, {b.x - nx, b.y - ny}, color));
        mesh.vertices.push_back(vertexAt(toCanvas, {a.x - nx, a.y - ny}, color));
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Round joins fill the wedge gaps where segments meet; thin lines have none worth drawing.
    if (width <= 2) return;
    // The determinant is the change in area, so its root is the change in length: a uniform scale
    // of 2 has determinant 4 and gives 2, and rotation changes nothing.
    const double scale = std::sqrt(std::abs(toCanvas.determinant()));
    const int segments = segmentsForArc(half * scale, 360);
    // Only inner points get a disc, so the two ends of the line stay flat.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const Point p = points[i];
        const Bounds dot{p.x - half, p.y - half, p.x + half, p.y + half};
        addFilledPolygon(mesh, ellipseOutline(dot, segments), dot, Paint::solid(color), 1, toCanvas);
    }
}

// Positions, indices and texture coordinates are copied unchanged, so the result covers the
// original exactly. Blended over an opaque channel of 0.4 at intensity 0.5, white gives 0.7.
RenderMesh whitened(const RenderMesh& mesh, float intensity) {
    RenderMesh out = mesh;
    for (auto& v : out.vertices) v.color = {1, 1, 1, v.color.a * std::clamp(intensity, 0.0f, 1.0f)};
    return out;
}

// The smaller ratio wins, so the whole canvas fits. A 1440 x 1280 window and a 720 x 1280 canvas
// give scale 1 and bars of 360 left and right. An empty window or canvas returns the defaults,
// whose scale of 1 keeps toCanvas from dividing by zero.
Letterbox Letterbox::fit(double windowW, double windowH, double canvasW, double canvasH) {
    Letterbox lb;
    if (windowW <= 0 || windowH <= 0 || canvasW <= 0 || canvasH <= 0) return lb;
    lb.scale = std::min(windowW / canvasW, windowH / canvasH);
    lb.offsetX = (windowW - canvasW * lb.scale) / 2;
    lb.offsetY = (windowH - canvasH * lb.scale) / 2;
    return lb;
}

Letterbox Letterbox::forOutput(double outputW, double outputH) {
    Letterbox lb = fit(outputW, outputH, kCanvasWidth, kCanvasHeight);
    if (lb.offsetY <= 0) return lb;  // 9:16 or wider: bars at the sides, if any
    // A sliver of a pixel short of the banner (a window sized in whole pixels) still holds it.
    const double room = outputH / lb.scale - kCanvasHeight;
    if (room * lb.scale + 0.5 < kBannerHeight * lb.scale) return lb;
    lb.offsetY = 0;
    lb.band = room;
    return lb;
}

WindowSize WindowSize::opening(int screenHeight) {
    // Most phones are taller than 9:16: the window stands for one with just room for the banner under
    // the canvas, where the screen has the height to show the canvas at half size or more that way,
    // and for a 9:16 one where it has not. Either keeps to 85 % of the screen and to the canvas's size.
    const int room = screenHeight > 0 ? screenHeight * 85 / 100 : 1000;
    const int withBand = kCanvasHeight + kBannerHeight;
    if (room >= withBand / 2) {
        const int h = std::min(withBand, room);
        return {h * kCanvasWidth / withBand, h};  // rounded down: the band has the banner's height at least
    }
    const int h = std::min(kCanvasHeight, room);
    return {h * kCanvasWidth / kCanvasHeight, h};
}

}  // namespace engine
