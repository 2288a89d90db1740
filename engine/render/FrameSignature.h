#pragma once
#include <cstddef>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

// What a frame would show, taken as a flat record of every property the painter reads from the
// visible objects, in paint order. Two frames with equal records paint the same pixels, so a window
// may skip drawing a frame whose record equals the last drawn one.
//
// Why a record rather than change counters bumped by the objects: an object's properties are plain
// fields (x, alpha, fill, a particle's colour, ...) that the game, tweens, sequences and emitters
// write directly; a counter would need every one of those writes to pass through a setter, and a
// single write that did not would freeze the screen. The record reads the same fields the painter
// reads, from the same objects it would visit, so nothing drawn can change unseen: any tween step,
// text change, overlay, toast or alert changes the record because it changes what is painted. The
// records are compared byte for byte (no hash, so no collisions), and taking one is a walk of the
// visible tree, a small part of the cost of painting it. Hidden subtrees (invisible, or no opacity
// left) are left out as the painter leaves them out; their changes draw nothing.
class FrameSignature {
  public:
    // Takes the record of `root` as it is now; true when it differs from the previous one (or there
    // was none, or invalidate() was called since).
    bool update(const Group& root);
    void invalidate() { valid_ = false; }          // the next update() reports a change whatever it finds
    size_t bytes() const { return lastUsed_; }     // size of the last record taken

  private:
    void record(const DisplayObject& obj, float parentAlpha);
    template <class T>
    void put(const T& value);
    void putBytes(const void* data, size_t n);
    void putString(const std::string& s);
    void putColor(const Color& c);

    std::vector<unsigned char> last_, next_;  // records in their first lastUsed_, nextUsed_ bytes
    size_t lastUsed_ = 0, nextUsed_ = 0;
    bool valid_ = false;
};

}  // namespace engine
