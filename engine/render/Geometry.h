#pragma once
#include <vector>

#include "engine/display/Canvas.h"
#include "engine/display/Paint.h"
#include "engine/display/Transform.h"

namespace engine {

// One corner of a triangle on the canvas: position, colour (straight alpha) and texture coordinates.
struct RenderVertex {
    float x = 0, y = 0;
    Color color;
    float u = 0, v = 0;
};

// Triangles ready for the backend: indices into vertices, three per triangle.
struct RenderMesh {
    std::vector<RenderVertex> vertices;
    std::vector<int> indices;
    void clear() { vertices.clear(), indices.clear(); }
    bool empty() const { return indices.empty(); }
};

// The colour a paint gives at a local point of a box; radial paints are c1 at the centre, c2 at the
// edge, so callers pass `atEdge` for outline points.
Color paintColorAt(const Paint& paint, const Bounds& box, Point local, bool atEdge);
Color withAlpha(Color c, float alpha);  // alpha multiplied in

// Outlines in local coordinates, clockwise on screen, each point once.
std::vector<Point> roundedRectOutline(const Bounds& box, double radius, int segmentsPerCorner);
std::vector<Point> ellipseOutline(const Bounds& box, int segments);
// Segments that keep a curve of this radius (in canvas pixels) smooth without wasting triangles.
int segmentsForArc(double radiusPixels, double degrees);

// Mesh builders: local points through `toCanvas`, colours from the paint times `alpha`.
void addFilledPolygon(RenderMesh& mesh, const std::vector<Point>& outline, const Bounds& box,
                      const Paint& paint, float alpha, const Transform& toCanvas);
// A band between two outlines of the same point count (strokes).
void addRing(RenderMesh& mesh, const std::vector<Point>& outer, const std::vector<Point>& inner, Color color,
             const Transform& toCanvas);
// A textured box: texture coordinates uv (xMin..xMax, yMin..yMax in 0..1) spread over `box`.
void addTexturedQuad(RenderMesh& mesh, const Bounds& box, const Bounds& uv, const Paint& paint, float alpha,
                     const Transform& toCanvas);
// A polyline of the given width with round joins between segments.
void addPolyline(RenderMesh& mesh, const std::vector<Point>& points, double width, Color color,
                 const Transform& toCanvas);

// The same triangles in white at `intensity` of their alpha: drawn over an object it lifts the colour
// towards white (the brightness filter).
RenderMesh whitened(const RenderMesh& mesh, float intensity);

// How the 720 x 1280 canvas sits inside a window of this size: uniform scale, centred, bars around.
// `band` is the height, in canvas units, of the output's band below the canvas (0: none); its stage
// coordinates run on below the canvas, from y = canvasH to canvasH + band.
struct Letterbox {
    double scale = 1, offsetX = 0, offsetY = 0;
    double band = 0;
    static Letterbox fit(double windowW, double windowH, double canvasW, double canvasH);
    // The game's canvas in an output (a window, a page) of this size, in its pixels: as fit() gives,
    // except that an output taller than the canvas's shape by at least the banner's height keeps the
    // canvas at its top and all the room under it as the band. A property of the output's size alone.
    static Letterbox forOutput(double outputW, double outputH);
    Point toCanvas(double wx, double wy) const { return {(wx - offsetX) / scale, (wy - offsetY) / scale}; }
};

// A desktop window's size in the screen's points.
struct WindowSize {
    int width = 0, height = 0;
    // What the window opens at when no size is asked for, on a screen this tall (0: unknown).
    static WindowSize opening(int screenHeight);
};

}  // namespace engine
