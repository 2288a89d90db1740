// The display tree: each Group owns its children as unique_ptrs in draw order (last drawn on top).
// Callers hold Refs that watch the object's Lifetime. removeSelf() ends the Lifetime of the whole
// subtree at once (so Refs and tweens see it gone) but parks the memory in the removed_ list of the
// tree's root until the root flushes (the Stage's root, at the end of each frame) or goes, because
// the caller is often a listener or completion belonging to the object itself. Only a root's list is
// ever filled; a detached tree that joins another hands its list to the new root. A Stage's root
// points back at it (stage_), which is how Text and newImage find the stage's services.
#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <utility>

namespace engine {

const char* kindName(DisplayKind k) {
    switch (k) {
        case DisplayKind::Group:
            return "group";
        case DisplayKind::Container:
            return "container";
        case DisplayKind::Image:
            return "image";
        case DisplayKind::Sheet:
            return "sheet";
        case DisplayKind::Text:
            return "text";
        case DisplayKind::Rect:
            return "rect";
        case DisplayKind::RoundedRect:
            return "roundedrect";
        case DisplayKind::Circle:
            return "circle";
        case DisplayKind::Line:
            return "line";
        case DisplayKind::Emitter:
            return "emitter";
    }
    return "object";
}

void Group::flushRemoved() {
    // Destroying may remove further objects (destructors of game data); loop until quiet.
    while (!removed_.empty()) {
        auto batch = std::move(removed_);
        removed_.clear();
        batch.clear();
    }
}

Group::~Group() {
    flushRemoved();
}

Group* DisplayObject::root() {
    return const_cast<Group*>(std::as_const(*this).root());
}

const Group* DisplayObject::root() const {
    if (!parent_) return dynamic_cast<const Group*>(this);
    const Group* top = parent_;  // only groups are parents
    while (top->parent_) top = top->parent_;
    return top;
}

Stage* DisplayObject::stage() const {
    const Group* top = root();
    return top ? top->stage_ : nullptr;
}

DisplayObject::~DisplayObject() = default;

void DisplayObject::endLife() {
    life_.end();
}

void Group::endLife() {
    DisplayObject::endLife();
    for (auto& c : children_) c->endLife();
}

void DisplayObject::removeSelf() {
    if (!life_.alive()) return;
    endLife();
    if (parent_) {
        Group* top = parent_->root();
        auto owned = parent_->take(this);
        if (owned) top->removed_.push_back(std::move(owned));
    }
}

std::unique_ptr<DisplayObject> DisplayObject::detach() {
    return parent_ ? parent_->take(this) : nullptr;
}

void DisplayObject::toFront() {
    if (!parent_) return;
    Group* p = parent_;
    auto owned = p->take(this);
    p->insertObject(std::move(owned), p->children_.size());
}

void DisplayObject::toBack() {
    if (!parent_) return;
    Group* p = parent_;
    auto owned = p->take(this);
    p->insertObject(std::move(owned), 0);
}

Transform DisplayObject::localTransform() const {
    return Transform::translate(x, y) * Transform::rotate(rotation) * Transform::scale(xScale, yScale);
}

Transform DisplayObject::contentTransform() const {
    Transform t = localTransform();
    for (const DisplayObject* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Bounds DisplayObject::localBounds() const {
    const double w = width(), h = height();
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Bounds DisplayObject::contentBounds() const {
    const Bounds b = localBounds();
    return contentTransform().map(b);
}

bool DisplayObject::visibleOnCanvas() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->isVisible || o->alpha <= 0) return false;
    return true;
}

bool DisplayObject::hitLocal(double lx, double ly) const {
    return localBounds().contains(lx, ly);
}

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    const auto listeners = touchListeners_;  // a listener may add listeners or remove the object
    for (auto& fn : listeners)
        if (fn(e)) return true;
    return false;
}

bool DisplayObject::dispatchTap(const TapEvent& e) {
    const auto listeners = tapListeners_;
    for (auto& fn : listeners)
        if (fn(e)) return true;
    return false;
}

double DisplayObject::tweenGet(TweenProp p) const {
    switch (p) {
        case TweenProp::X:
            return x;
        case TweenProp::Y:
            return y;
        case TweenProp::XScale:
            return xScale;
        case TweenProp::YScale:
            return yScale;
        case TweenProp::Rotation:
            return rotation;
        case TweenProp::Alpha:
            return alpha;
        case TweenProp::Width:
            return width();
        case TweenProp::Height:
            return height();
        case TweenProp::StrokeWidth:
            return strokeWidth;
        case TweenProp::FilterIntensity:
            return filter.intensity;
    }
    return 0;
}

void DisplayObject::tweenSet(TweenProp p, double v) {
    switch (p) {
        case TweenProp::X:
            x = v;
            break;
        case TweenProp::Y:
            y = v;
            break;
        case TweenProp::XScale:
            xScale = v;
            break;
        case TweenProp::YScale:
            yScale = v;
            break;
        case TweenProp::Rotation:
            rotation = v;
            break;
        case TweenProp::Alpha:
            alpha = std::clamp(v, 0.0, 1.0);
            break;
        case TweenProp::Width:
            setWidth(v);
            break;
        case TweenProp::Height:
            setHeight(v);
            break;
        case TweenProp::StrokeWidth:
            strokeWidth = v;
            break;
        case TweenProp::FilterIntensity:
            filter.intensity = v;
            break;
    }
}

void Group::insertObject(std::unique_ptr<DisplayObject> child, size_t index) {
    if (!child) return;
    child->parent_ = this;
    // A detached tree brought back keeps its parked objects with its new root.
    if (auto* g = dynamic_cast<Group*>(child.get()); g && !g->removed_.empty()) {
        auto& parked = root()->removed_;
        for (auto& o : g->removed_) parked.push_back(std::move(o));
        g->removed_.clear();
    }
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

std::unique_ptr<DisplayObject> Group::take(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Group::removeAll() {
    while (!children_.empty()) children_.back()->removeSelf();
}

DisplayObject* Group::findById(const std::string& wanted) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->id == wanted && (*it)->lifetime().alive()) return it->get();
        if (auto* g = dynamic_cast<const Group*>(it->get()))
            if (auto* found = g->findById(wanted)) return found;
    }
    return nullptr;
}

Bounds Group::localBounds() const {
    bool any = false;
    Bounds out;
    for (auto& c : children_) {
        if (!c->isVisible) continue;
        const Bounds b = c->localTransform().map(c->localBounds());
        if (!any) out = b, any = true;
        out.xMin = std::min(out.xMin, b.xMin), out.yMin = std::min(out.yMin, b.yMin);
        out.xMax = std::max(out.xMax, b.xMax), out.yMax = std::max(out.yMax, b.yMax);
    }
    return out;
}

}  // namespace engine
