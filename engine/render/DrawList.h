#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Geometry.h"

struct SDL_Texture;

namespace engine {

class DirectPicture;

// A rectangle of whole canvas pixels: [x, x + w) x [y, y + h).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
    PixelRect intersect(const PixelRect& o) const;
    PixelRect unite(const PixelRect& o) const;  // the box around both (an empty one adds nothing)
    bool operator==(const PixelRect&) const = default;
};

// One draw the painter makes: triangles (a range of the list's vertices and indices), with a
// texture or none, blended normally or additively, within the containers' clip at that point.
// `box` holds every pixel the draw may touch (its vertices' bounds, a pixel wider, within the clip).
// The texture's serial names its pixels: a texture made again gets a new one, even at the same address.
struct DrawCommand {
    SDL_Texture* texture = nullptr;
    const DirectPicture* direct = nullptr;
    uint64_t textureSerial = 0;
    bool additive = false;
    bool triangles = false;  // never turned into a copy of a rectangle (particles)
    PixelRect clip, box;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    uint64_t hash = 0;  // of everything above but the pointers and the box, and of the triangles
};

// What a frame draws, in order. Two commands that compare equal draw the same pixels, so between two
// frames only the pixels under commands that appear in one list and not the other can differ.
class DrawList {
  public:
    void clear();
    void assignFirst(const DrawList& other, size_t count);  // the first `count` draws of `other`
    void add(const RenderMesh& mesh, SDL_Texture* texture, const DirectPicture* direct, uint64_t textureSerial,
             bool additive, const PixelRect& clip, const PixelRect& box, bool triangles = false);
    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<RenderVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // Drops every draw wholly under a later opaque, upright rectangle shape (a full-screen
    // advert's backdrop): it changes no pixel, so what changes under such a cover is no damage.
    void dropHidden();
    // Whether command i of this list draws exactly what command j of `other` draws.
    bool same(size_t i, const DrawList& other, size_t j) const;

  private:
    std::vector<DrawCommand> commands_;
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
};

// How many draws at the start of `a` and `b` are the same, in the same order.
size_t sameStart(const DrawList& a, const DrawList& b);

// The canvas areas that can look different between a frame that drew `before` and one that draws
// `after`: the boxes of the commands left over when the longest run of equal commands the two share
// in order is set aside (an object moved, changed, came, went or changed place in the order), joined
// into at most `maxRects` rectangles on a grid of `tile` pixels (or of 2, 4 or 8 times that, when the
// finer grid needs more), within `canvas`. Empty: the frames look the same. When most of the canvas
// changes, or even the coarsest grid needs more rectangles, the whole canvas.
std::vector<PixelRect> damageBetween(const DrawList& before, const DrawList& after, const PixelRect& canvas,
                                     int tile = 8, size_t maxRects = 160);

}  // namespace engine
