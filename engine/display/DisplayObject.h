#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Tweens.h"
#include "engine/display/Paint.h"
#include "engine/display/Transform.h"

namespace engine {

class Group;
class Stage;

enum class DisplayKind { Group, Container, Image, Sheet, Text, Rect, RoundedRect, Circle, Line, Emitter };
const char* kindName(DisplayKind k);

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;            // canvas units
    double xStart = 0, yStart = 0;  // where the touch began
    int id = 0;
    class DisplayObject* target = nullptr;  // the object receiving the event
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    class DisplayObject* target = nullptr;
};

// The base of every object in the display tree. A parent owns its children; everyone else keeps a
// Ref, which turns null when the object is removed. Position (x, y) is the object's anchor point in
// its parent's coordinates; rotation is in degrees, clockwise.
class DisplayObject : public TweenTarget {
  public:
    using TouchListener = std::function<bool(const TouchEvent&)>;  // return true to consume
    using TapListener = std::function<bool(const TapEvent&)>;

    DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    ~DisplayObject() override;

    double x = 0, y = 0;
    double anchorX = 0.5, anchorY = 0.5;  // 0..1 across the object's own box; groups ignore them
    double xScale = 1, yScale = 1;
    double rotation = 0;
    double alpha = 1;
    bool isVisible = true;
    bool isHitTestable = false;  // receive touches even while alpha is 0
    std::string id;

    Paint fill = Paint::solid({1, 1, 1, 1});
    Color strokeColor{1, 1, 1, 1};
    double strokeWidth = 0;
    Filter filter;
    // While set, touches under this object never reach what lies beneath it (modal overlays).
    bool blocksTouchesBelow = false;

    virtual DisplayKind kind() const = 0;
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    virtual void setWidth(double) {}
    virtual void setHeight(double) {}

    Group* parent() const { return parent_; }
    // The group at the top of this object's tree (itself for a parentless group; null for a
    // parentless object that is not a group).
    Group* root();
    const Group* root() const;
    Stage* stage() const;  // the stage whose tree holds this object; null when off-stage
    // Detaches and destroys; every Ref turns null now. The memory is parked at the tree's root until
    // the root flushes (the Stage does at the end of each frame) or goes.
    void removeSelf();
    std::unique_ptr<DisplayObject>
    detach();  // takes the object out of its parent, alive, to insert elsewhere
    void toFront();
    void toBack();

    void setFillColor(float r, float g, float b, float a = 1) { fill = Paint::solid({r, g, b, a}); }
    void setStrokeColor(float r, float g, float b, float a = 1) { strokeColor = {r, g, b, a}; }
    void scale(double sx, double sy) { xScale *= sx, yScale *= sy; }
    void translate(double dx, double dy) { x += dx, y += dy; }

    Transform localTransform() const;                   // own coordinates -> parent's
    Transform contentTransform() const;                 // own coordinates -> canvas
    virtual Bounds localBounds() const;                 // the object's own box in its coordinates
    Bounds contentBounds() const;                       // canvas-aligned box around the object
    bool visibleOnCanvas() const;                       // this object and every ancestor visible
    virtual bool hitLocal(double lx, double ly) const;  // is this point of its own coordinates inside

    void onTouch(TouchListener fn) { touchListeners_.push_back(std::move(fn)); }
    void onTap(TapListener fn) { tapListeners_.push_back(std::move(fn)); }
    void clearListeners() { touchListeners_.clear(), tapListeners_.clear(); }
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool hasTapListeners() const { return !tapListeners_.empty(); }
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    double tweenGet(TweenProp p) const override;
    void tweenSet(TweenProp p, double v) override;

  protected:
    virtual void endLife();  // ends this object's Lifetime (and its children's)

  private:
    friend class Group;
    Group* parent_ = nullptr;
    std::vector<TouchListener> touchListeners_;
    std::vector<TapListener> tapListeners_;
};

// A layer of children drawn in order (last on top). Groups have no box of their own; they are hit
// through their children.
class Group : public DisplayObject {
  public:
    DisplayKind kind() const override { return DisplayKind::Group; }
    template <class T>
    T& insert(std::unique_ptr<T> child) {
        T& ref = *child;
        insertObject(std::move(child), children_.size());
        return ref;
    }
    template <class T>
    T& insertAt(size_t index, std::unique_ptr<T> child) {
        T& ref = *child;
        insertObject(std::move(child), index);
        return ref;
    }
    size_t numChildren() const { return children_.size(); }
    DisplayObject& child(size_t i) const { return *children_[i]; }
    const std::vector<std::unique_ptr<DisplayObject>>& children() const { return children_; }
    ~Group() override;
    void removeAll();  // every child removed, as removeSelf does
    // Frees what was removed from this tree since the last flush (only a root holds any).
    void flushRemoved();
    DisplayObject* findById(const std::string& id) const;  // depth-first, top-most first
    Bounds localBounds() const override;                   // union of the visible children's boxes

  protected:
    void endLife() override;

  private:
    friend class DisplayObject;
    friend class Stage;
    void insertObject(std::unique_ptr<DisplayObject> child, size_t index);
    std::unique_ptr<DisplayObject> take(DisplayObject* child);
    // Objects removed from this tree during a frame, kept until the flush, so that a listener that
    // removes its own object never runs on freed memory. Declared before children_ so it outlives them.
    std::vector<std::unique_ptr<DisplayObject>> removed_;
    std::vector<std::unique_ptr<DisplayObject>> children_;
    Stage* stage_ = nullptr;  // set on a stage's root only
};

// A group with a box that clips its children. The children's origin is the container's anchor point.
class Container : public Group {
  public:
    Container(double w, double h) : w_(w), h_(h) {}
    DisplayKind kind() const override { return DisplayKind::Container; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override { w_ = w; }
    void setHeight(double h) override { h_ = h; }
    Bounds clipBox() const { return {-anchorX * w_, -anchorY * h_, (1 - anchorX) * w_, (1 - anchorY) * h_}; }
    Bounds localBounds() const override { return clipBox(); }

  private:
    double w_, h_;
};

}  // namespace engine
