/*
 * Defines the basic drawable shapes, each reporting its kind, size and local bounds to code that
 * handles them as DisplayObjects. Boxes and circles derive their bounds from size and anchor on
 * every call, so a changed anchor or size needs no refresh. A line derives its bounds from its
 * points and stroke instead.
 */
#pragma once
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

// A box-shaped object with a settable size: the base of rectangles and pictures.
class BoxObject : public DisplayObject {
  public:
    BoxObject(double w, double h) : w_(w), h_(h) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override { w_ = w; }
    void setHeight(double h) override { h_ = h; }
    Bounds localBounds() const override {
        // The anchor is the fraction of the box lying before the origin: width 100 with anchorX
        // 0.5 spans -50 to 50, with anchorX 0 it spans 0 to 100.
        return {-anchorX * w_, -anchorY * h_, (1 - anchorX) * w_, (1 - anchorY) * h_};
    }

  private:
    double w_, h_;
};

class Rect : public BoxObject {
  public:
    using BoxObject::BoxObject;
    DisplayKind kind() const override { return DisplayKind::Rect; }
};

class RoundedRect : public BoxObject {
  public:
    RoundedRect(double w, double h, double radius) : BoxObject(w, h), cornerRadius(radius) {}
    DisplayKind kind() const override { return DisplayKind::RoundedRect; }
    double cornerRadius;
};

class Circle : public DisplayObject {
  public:
    explicit Circle(double r) : radius(r) {}
    DisplayKind kind() const override { return DisplayKind::Circle; }
    double width() const override { return 2 * radius; }
    double height() const override { return 2 * radius; }
    // Width and height share the one radius, so the later of two setter calls decides both.
    void setWidth(double w) override { radius = w / 2; }
    void setHeight(double h) override { radius = h / 2; }
    Bounds localBounds() const override {
        return {-anchorX * 2 * radius, -anchorY * 2 * radius, (2 - 2 * anchorX) * radius,
                (2 - 2 * anchorY) * radius};
    }
    bool hitLocal(double lx, double ly) const override;
    double radius;
};

// A polyline through points given relative to the object's position; drawn with strokeColor and
// strokeWidth. Lines take no touches.
class Line : public DisplayObject {
  public:
    Line(double x1, double y1, double x2, double y2) {
        // The first point becomes the object's position and is stored as (0, 0).
        points = {{0, 0}, {x2 - x1, y2 - y1}}, x = x1, y = y1;
    }
    DisplayKind kind() const override { return DisplayKind::Line; }
    // Takes the same coordinates as the constructor: on a line at (10, 20), appending (15, 30)
    // stores (5, 10).
    void append(double px, double py) { points.push_back({px - x, py - y}); }
    Bounds localBounds() const override;
    bool hitLocal(double, double) const override { return false; }
    std::vector<Point> points;
};

}  // namespace engine
