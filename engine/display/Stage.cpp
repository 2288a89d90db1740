/*
 * Finds the objects under a point and routes touches, taps and keyboard focus to them. Each touch
 * id has its own state from began to ended or cancelled: where it started, how far it strayed,
 * which object holds it and whether it may tap. Touch listeners run first, and a tap is considered
 * only once the ended phase has been delivered.
 */
#include "engine/display/Stage.h"

#include <cmath>

#include "engine/display/Shapes.h"

namespace engine {

namespace {
// A fully transparent object still takes touches when isHitTestable is set; an invisible one never
// does.
bool hittable(const DisplayObject& o) {
    return o.isVisible && (o.alpha > 0 || o.isHitTestable);
}
}  // namespace

// Returns true when a blocker was met: traversal stops there.
bool Stage::collect(DisplayObject& obj, const Transform& parentToCanvas, double x, double y,
                    std::vector<DisplayObject*>& out) {
    if (!hittable(obj)) return false;
    const Transform toCanvas = parentToCanvas * obj.localTransform();
    // An object scaled to zero has no inverse to bring the point into its own space, so its whole
    // subtree is skipped.
    if (!toCanvas.invertible()) return false;
    const Point local = toCanvas.inverse().apply({x, y});
    if (auto* group = dynamic_cast<Group*>(&obj)) {
        if (auto* c = dynamic_cast<Container*>(group); c && !c->clipBox().contains(local.x, local.y))
            return false;
        const size_t before = out.size();
        // Children may be removed by nobody during collection; index from the top down.
        const auto& kids = group->children();
        for (size_t i = kids.size(); i-- > 0;)
            if (collect(*kids[i], toCanvas, x, y, out)) return true;
        const bool inside = out.size() > before;
        // The group goes in after its children, so they are offered a touch before it. A blocking
        // group is listed even when no child was hit.
        if (inside || group->blocksTouchesBelow) out.push_back(group);
        return group->blocksTouchesBelow;
    }
    if (obj.hitLocal(local.x, local.y)) {
        out.push_back(&obj);
        return obj.blocksTouchesBelow;
    }
    return false;
}

std::vector<DisplayObject*> Stage::hitList(double x, double y) {
    std::vector<DisplayObject*> out;
    collect(root_, Transform{}, x, y, out);
    return out;
}

void Stage::setKeyboardFocus(DisplayObject* obj) {
    if (obj && !dynamic_cast<KeyboardTarget*>(obj)) obj = nullptr;
    DisplayObject* old = keyboard_.get();
    if (old == obj) return;
    // Stored before the callbacks run, so a target asking for the focus inside one already sees
    // the new holder.
    keyboard_ = obj;
    if (auto* t = dynamic_cast<KeyboardTarget*>(old)) t->keyboardFocusChanged(false);
    if (auto* t = dynamic_cast<KeyboardTarget*>(obj)) t->keyboardFocusChanged(true);
}

KeyboardTarget* Stage::keyboardFocus() const {
    return dynamic_cast<KeyboardTarget*>(keyboard_.get());
}

void Stage::setFocus(DisplayObject* obj, int touchId) {
    touches_[touchId].focus = obj;
}

DisplayObject* Stage::focus(int touchId) const {
    auto it = touches_.find(touchId);
    return it == touches_.end() ? nullptr : it->second.focus.get();
}

void Stage::keepFromTapping(int touchId) {
    if (auto it = touches_.find(touchId); it != touches_.end()) it->second.noTap = true;
}

void Stage::touch(TouchPhase phase, double x, double y, int touchId) {
    TouchState& st = touches_[touchId];
    if (phase == TouchPhase::Began) st = TouchState{x, y, 0, {}, false};
    // Keeps the farthest distance, not the current one: a finger that strays 30 units and returns
    // to its start still exceeds kTapSlop.
    st.maxTravel = std::max(st.maxTravel, std::hypot(x - st.xStart, y - st.yStart));
    TouchEvent ev{phase, x, y, st.xStart, st.yStart, touchId, nullptr};

    // The holder gets moves and the end even when the finger is outside it. If it is gone, the
    // touch is hit-tested again.
    if (DisplayObject* f = st.focus.get(); f && phase != TouchPhase::Began) {
        ev.target = f;
        f->dispatchTouch(ev);
    } else {
        // Refs, not pointers: a listener may remove objects further down the list.
        std::vector<Ref<DisplayObject>> hits;
        for (auto* o : hitList(x, y)) hits.emplace_back(o);
        for (auto& r : hits) {
            DisplayObject* o = r.get();
            if (!o) continue;
            if (o->blocksTouchesBelow && !o->hasTouchListeners()) break;
            if (!o->hasTouchListeners()) continue;
            ev.target = o;
            if (o->dispatchTouch(ev)) {
                // A listener may have assigned the focus itself through setFocus; that choice is
                // kept.
                if (phase == TouchPhase::Began && !st.focus) st.focus = o;
                break;
            }
            if (o->blocksTouchesBelow) break;
        }
    }

    if (phase == TouchPhase::Ended && st.maxTravel <= kTapSlop && !st.noTap) {
        // Hit-tested afresh, since the listeners above may have changed the tree.
        std::vector<Ref<DisplayObject>> hits;
        for (auto* o : hitList(x, y)) hits.emplace_back(o);
        TapEvent tap{x, y, 1, nullptr};
        for (auto& r : hits) {
            DisplayObject* o = r.get();
            if (!o) continue;
            if (o->hasTapListeners()) {
                tap.target = o;
                if (o->dispatchTap(tap)) break;
            }
            if (o->blocksTouchesBelow) break;
        }
    }
    // Erased last because the tap test still reads this state.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(touchId);
}

}  // namespace engine
