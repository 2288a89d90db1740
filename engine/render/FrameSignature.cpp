// The record is a byte string: for each object the painter reaches, its kind, visibility and alpha;
// for one it paints, then its transform, paints, stroke, filter and the fields of its kind (sizes,
// picture and frame, text and its look, a line's points, every live particle), and for a group its
// child count followed by its children. Every field has a fixed width and strings carry their
// length, so the record reads back one way only: equal records mean equal painted trees. The skip
// rule (not visible, or no opacity left after multiplying down the tree) is the painter's own.
#include "engine/render/FrameSignature.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/particles/ParticleEmitter.h"

namespace engine {

// The buffers only grow: a record is written into next_'s first bytes, with no resize per field.
void FrameSignature::putBytes(const void* data, size_t n) {
    if (nextUsed_ + n > next_.size()) next_.resize(std::max(2 * next_.size(), nextUsed_ + n + 4096));
    if (n) std::memcpy(next_.data() + nextUsed_, data, n);
    nextUsed_ += n;
}

template <class T>
void FrameSignature::put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(&value, sizeof(T));
}

void FrameSignature::putString(const std::string& s) {
    put(static_cast<uint64_t>(s.size()));
    putBytes(s.data(), s.size());
}

void FrameSignature::putColor(const Color& c) {
    put(c.r), put(c.g), put(c.b), put(c.a);
}

bool FrameSignature::update(const Group& root) {
    nextUsed_ = 0;
    record(root, 1.0f);
    const bool changed = !valid_ || nextUsed_ != lastUsed_ ||
                         (nextUsed_ && std::memcmp(next_.data(), last_.data(), nextUsed_) != 0);
    last_.swap(next_);
    std::swap(lastUsed_, nextUsed_);
    valid_ = true;
    return changed;
}

void FrameSignature::record(const DisplayObject& obj, float parentAlpha) {
    put(static_cast<uint8_t>(obj.kind()));
    put(obj.isVisible);
    put(obj.alpha);
    if (!obj.isVisible) return;
    const float alpha = parentAlpha * static_cast<float>(std::clamp(obj.alpha, 0.0, 1.0));
    if (alpha <= 0) return;
    put(obj.x), put(obj.y), put(obj.anchorX), put(obj.anchorY);
    put(obj.xScale), put(obj.yScale), put(obj.rotation);
    put(obj.fill.kind), putColor(obj.fill.c1), putColor(obj.fill.c2);
    putColor(obj.strokeColor), put(obj.strokeWidth);
    put(obj.filter.kind), put(obj.filter.blurSize), put(obj.filter.blurSigma), put(obj.filter.intensity);
    switch (obj.kind()) {
        case DisplayKind::Container:
            put(obj.width()), put(obj.height());
            [[fallthrough]];
        case DisplayKind::Group: {
            const auto& children = static_cast<const Group&>(obj).children();
            put(static_cast<uint64_t>(children.size()));
            for (const auto& c : children) record(*c, alpha);
            break;
        }
        case DisplayKind::Rect:
            put(obj.width()), put(obj.height());
            break;
        case DisplayKind::RoundedRect:
            put(obj.width()), put(obj.height()), put(static_cast<const RoundedRect&>(obj).cornerRadius);
            break;
        case DisplayKind::Circle:
            put(static_cast<const Circle&>(obj).radius);
            break;
        case DisplayKind::Line: {
            const auto& points = static_cast<const Line&>(obj).points;
            put(static_cast<uint64_t>(points.size()));
            for (const Point& p : points) put(p.x), put(p.y);
            break;
        }
        case DisplayKind::Image:
            put(obj.width()), put(obj.height()), putString(static_cast<const Image&>(obj).path);
            break;
        case DisplayKind::Sheet: {
            const auto& s = static_cast<const SheetImage&>(obj);
            put(obj.width()), put(obj.height()), putString(s.sheet().path), put(s.frame());
            const auto& frames = s.sheet().frames;
            const bool drawn = s.frame() >= 1 && s.frame() <= static_cast<int>(frames.size());
            put(drawn);
            if (drawn) {
                const auto& f = frames[static_cast<size_t>(s.frame() - 1)];
                put(f.x), put(f.y), put(f.w), put(f.h);
            }
            break;
        }
        case DisplayKind::Text: {
            const auto& t = static_cast<const Text&>(obj);
            putString(t.text()), putString(t.font()), put(t.size()), put(t.wrapWidth()), put(t.align);
            put(t.emboss), putColor(t.embossHighlight), putColor(t.embossShadow);
            break;
        }
        case DisplayKind::Emitter: {
            const auto& e = static_cast<const ParticleEmitter&>(obj);
            putString(e.texturePath), put(e.additive());
            put(static_cast<uint64_t>(e.particleCount()));
            for (const Particle& p : e.particles()) {
                put(p.x), put(p.y), put(p.size), put(p.rotation);
                putColor(p.color);
            }
            break;
        }
    }
}

}  // namespace engine
