// A frame's draws as a flat list: commands in paint order, their triangles in two shared arrays
// (indices relative to the command's first vertex, so the same triangles compare equal wherever they
// sit in the list). A command's hash covers its texture serial, blending, clip and the bytes of its
// triangles; equality compares those bytes too, so a hash collision can never hide a change.
//
// Damage: a pixel's colour is the result of the commands whose boxes cover it, in order. Pair the
// two lists' equal commands in order (a common subsequence: the shared start and end, then a greedy
// walk that pairs each command with the next equal one not far ahead); every pixel outside the boxes
// of the unpaired commands is covered by paired commands only, the same ones in the same order, so it
// keeps its colour. Those boxes are marked on a tile grid and read back as rectangles: on the finest
// grid that gives no more than asked for, else the whole canvas.
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

PixelRect PixelRect::intersect(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::unite(const PixelRect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(right(), o.right()) - x0, std::max(bottom(), o.bottom()) - y0};
}

namespace {

uint64_t mix(uint64_t h, const void* data, size_t n) {
    // Eight bytes at a time, multiplied and folded (then FNV-1a for the last few): a few
    // instructions a word, enough to tell commands apart before the bytes are compared.
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 32;
    }
    for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001b3ULL;
    return h;
}

template <class T>
uint64_t mixValue(uint64_t h, const T& v) {
    return mix(h, &v, sizeof v);
}

}  // namespace

void DrawList::clear() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

void DrawList::assignFirst(const DrawList& other, size_t count) {
    // The triangles are taken whole: commands keep their offsets into them.
    commands_.assign(other.commands_.begin(),
                     other.commands_.begin() + static_cast<std::ptrdiff_t>(std::min(count, other.commands_.size())));
    vertices_ = other.vertices_;
    indices_ = other.indices_;
}

void DrawList::add(const RenderMesh& mesh, SDL_Texture* texture, const DirectPicture* direct,
                   uint64_t textureSerial, bool additive, const PixelRect& clip, const PixelRect& box,
                   bool triangles) {
    DrawCommand c;
    c.texture = texture, c.direct = direct, c.textureSerial = textureSerial, c.additive = additive;
    c.triangles = triangles;
    c.clip = clip, c.box = box;
    c.firstVertex = static_cast<uint32_t>(vertices_.size());
    c.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = static_cast<uint32_t>(mesh.indices.size());
    vertices_.insert(vertices_.end(), mesh.vertices.begin(), mesh.vertices.end());
    indices_.insert(indices_.end(), mesh.indices.begin(), mesh.indices.end());
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mixValue(h, textureSerial), h = mixValue(h, additive), h = mixValue(h, triangles);
    h = mixValue(h, clip.x), h = mixValue(h, clip.y), h = mixValue(h, clip.w), h = mixValue(h, clip.h);
    h = mix(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(RenderVertex));
    h = mix(h, mesh.indices.data(), mesh.indices.size() * sizeof(int));
    c.hash = h;
    commands_.push_back(c);
}

void DrawList::dropHidden() {
    // The pixels an opaque rectangle surely covers: a pixel in from its corners on every side (the
    // rasteriser's rounding) but where it reaches its clip's edge, within its clip.
    auto cover = [this](const DrawCommand& c) -> PixelRect {
        // A rectangle as shapes make one: its centre, then its four corners, four triangles around
        // the centre.
        if (c.texture || c.additive || c.vertexCount != 5 || c.indexCount != 12) return {};
        const RenderVertex* v = vertices_.data() + c.firstVertex;
        for (uint32_t i = 0; i < c.vertexCount; ++i)
            if (!(v[i].color.a >= 1.0f)) return {};
        float x0 = v[1].x, x1 = v[1].x, y0 = v[1].y, y1 = v[1].y;
        for (int i = 2; i < 5; ++i)
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x), y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
        int corners = 0;  // one bit per corner met
        for (int i = 1; i < 5; ++i) {
            const bool left = v[i].x == x0, right = v[i].x == x1, top = v[i].y == y0, bottom = v[i].y == y1;
            if (!((left || right) && (top || bottom))) return {};
            corners |= 1 << ((right ? 1 : 0) + (bottom ? 2 : 0));
        }
        if (corners != 0xF || !(v[0].x > x0 && v[0].x < x1 && v[0].y > y0 && v[0].y < y1)) return {};
        const int* k = indices_.data() + c.firstIndex;
        for (int t = 0; t < 4; ++t)
            if (k[3 * t] != 0 || k[3 * t + 1] != 1 + t || k[3 * t + 2] != 1 + (t + 1) % 4) return {};
        if (!(x1 - x0 > 4 && y1 - y0 > 4) || std::abs(x0) > 1e8f || std::abs(y0) > 1e8f || std::abs(x1) > 1e8f ||
            std::abs(y1) > 1e8f)
            return {};
        // Up to the clip's edge where the rectangle reaches it (a backdrop as large as the screen).
        const int ix0 = x0 <= c.clip.x ? c.clip.x : static_cast<int>(std::ceil(x0)) + 1;
        const int iy0 = y0 <= c.clip.y ? c.clip.y : static_cast<int>(std::ceil(y0)) + 1;
        const int ix1 = x1 >= c.clip.right() ? c.clip.right() : static_cast<int>(std::floor(x1)) - 1;
        const int iy1 = y1 >= c.clip.bottom() ? c.clip.bottom() : static_cast<int>(std::floor(y1)) - 1;
        return PixelRect{ix0, iy0, ix1 - ix0, iy1 - iy0}.intersect(c.clip);
    };
    auto inside = [](const PixelRect& box, const PixelRect& c) {
        return !c.empty() && box.x >= c.x && box.y >= c.y && box.right() <= c.right() && box.bottom() <= c.bottom();
    };
    constexpr size_t kCovers = 4;  // the largest few are enough: backdrops are few and large
    std::vector<PixelRect> covers;
    std::vector<bool> keep(commands_.size(), true);
    bool dropped = false;
    for (size_t i = commands_.size(); i-- > 0;) {
        const DrawCommand& c = commands_[i];
        for (const PixelRect& k : covers)
            if (inside(c.box, k)) {
                keep[i] = false;
                dropped = true;
                break;
            }
        if (!keep[i]) continue;
        const PixelRect k = cover(c);
        if (k.area() < 64 * 64) continue;
        covers.push_back(k);
        std::sort(covers.begin(), covers.end(), [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
        if (covers.size() > kCovers) covers.pop_back();
    }
    if (!dropped) return;
    size_t to = 0;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (keep[i]) commands_[to++] = commands_[i];
    commands_.resize(to);  // their triangles stay in the arrays, unused, until the next clear()
}

bool DrawList::same(size_t i, const DrawList& other, size_t j) const {
    const DrawCommand& a = commands_[i];
    const DrawCommand& b = other.commands_[j];
    if (a.hash != b.hash || a.textureSerial != b.textureSerial || a.additive != b.additive ||
        a.triangles != b.triangles ||
        !(a.clip == b.clip) || a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
        return false;
    return std::memcmp(vertices_.data() + a.firstVertex, other.vertices_.data() + b.firstVertex,
                       a.vertexCount * sizeof(RenderVertex)) == 0 &&
           std::memcmp(indices_.data() + a.firstIndex, other.indices_.data() + b.firstIndex,
                       a.indexCount * sizeof(int)) == 0;
}

namespace {

// Marks boxes on a grid of tiles over the canvas and reads them back as rectangles. Only the rows
// and columns between the first and last marked ones are read back (a frame's changes are small).
class TileGrid {
  public:
    TileGrid(const PixelRect& canvas, int tile)
        : canvas_(canvas), tile_(std::max(1, tile)), cols_((canvas.w + tile_ - 1) / tile_),
          rows_((canvas.h + tile_ - 1) / tile_), marked_(static_cast<size_t>(cols_) * rows_, 0),
          colLo_(cols_), rowLo_(rows_) {}

    void mark(const PixelRect& box) {
        const PixelRect b = box.intersect(canvas_);
        if (b.empty()) return;
        const int c0 = (b.x - canvas_.x) / tile_, c1 = (b.right() - 1 - canvas_.x) / tile_;
        const int r0 = (b.y - canvas_.y) / tile_, r1 = (b.bottom() - 1 - canvas_.y) / tile_;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                uint8_t& m = marked_[static_cast<size_t>(r) * cols_ + c];
                count_ += m ^ 1;
                m = 1;
            }
        colLo_ = std::min(colLo_, c0), colHi_ = std::max(colHi_, c1);
        rowLo_ = std::min(rowLo_, r0), rowHi_ = std::max(rowHi_, r1);
    }
    size_t markedTiles() const { return count_; }
    size_t tiles() const { return marked_.size(); }

    // Runs of marked tiles along each row, runs of equal extent in consecutive rows joined into one
    // rectangle.
    std::vector<PixelRect> rectangles() const {
        struct Open {
            int c0, c1, r0, r1;
        };
        std::vector<Open> done, open, next;
        std::vector<std::pair<int, int>> runs;
        for (int r = rowLo_; r <= rowHi_; ++r) {
            runs.clear();
            for (int c = colLo_; c <= colHi_;) {
                if (!at(r, c)) {
                    ++c;
                    continue;
                }
                int e = c;
                while (e + 1 <= colHi_ && at(r, e + 1)) ++e;
                runs.emplace_back(c, e);
                c = e + 1;
            }
            next.clear();
            for (auto [c0, c1] : runs) {
                // Copied in: emscripten's clang 14 cannot capture a structured binding.
                auto it = std::find_if(open.begin(), open.end(), [&, c0 = c0, c1 = c1](const Open& o) {
                    return o.c0 == c0 && o.c1 == c1 && o.r1 == r - 1;
                });
                if (it != open.end()) {
                    Open o = *it;
                    o.r1 = r;
                    open.erase(it);
                    next.push_back(o);
                } else {
                    next.push_back({c0, c1, r, r});
                }
            }
            done.insert(done.end(), open.begin(), open.end());
            open.swap(next);
        }
        done.insert(done.end(), open.begin(), open.end());
        std::vector<PixelRect> out;
        for (const Open& o : done)
            out.push_back(PixelRect{canvas_.x + o.c0 * tile_, canvas_.y + o.r0 * tile_, (o.c1 - o.c0 + 1) * tile_,
                                    (o.r1 - o.r0 + 1) * tile_}
                              .intersect(canvas_));
        std::sort(out.begin(), out.end(), [](const PixelRect& a, const PixelRect& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        return out;
    }

  private:
    bool at(int r, int c) const { return marked_[static_cast<size_t>(r) * cols_ + c] != 0; }
    PixelRect canvas_;
    int tile_, cols_, rows_;
    std::vector<uint8_t> marked_;
    size_t count_ = 0;
    int colLo_, colHi_ = -1, rowLo_, rowHi_ = -1;  // the marked tiles' bounds
};

// How far ahead in the old list a command may find its equal and still be paired with it: pairing
// across a long stretch would leave that whole stretch unpaired (an object sent to the back would
// repaint everything it passed over rather than its own box twice).
constexpr size_t kLookAhead = 32;

}  // namespace

size_t sameStart(const DrawList& a, const DrawList& b) {
    const size_t n = std::min(a.commands().size(), b.commands().size());
    size_t i = 0;
    while (i < n && a.same(i, b, i)) ++i;
    return i;
}

std::vector<PixelRect> damageBetween(const DrawList& before, const DrawList& after, const PixelRect& canvas,
                                     int tile, size_t maxRects) {
    const auto& a = before.commands();
    const auto& b = after.commands();
    std::vector<PixelRect> boxes;  // of the commands left unpaired
    size_t head = 0;
    while (head < a.size() && head < b.size() && before.same(head, after, head)) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           before.same(a.size() - 1 - tail, after, b.size() - 1 - tail))
        ++tail;
    const size_t aEnd = a.size() - tail, bEnd = b.size() - tail;
    std::unordered_multimap<uint64_t, size_t> byHash;
    for (size_t i = head; i < aEnd; ++i) byHash.emplace(a[i].hash, i);
    size_t cursor = head;  // the first old command not yet paired or passed
    for (size_t j = head; j < bEnd; ++j) {
        size_t match = aEnd;
        auto [lo, hi] = byHash.equal_range(b[j].hash);
        for (auto it = lo; it != hi; ++it)
            if (it->second >= cursor && it->second < match && it->second - cursor <= kLookAhead &&
                before.same(it->second, after, j))
                match = it->second;
        if (match == aEnd) {
            boxes.push_back(b[j].box);
            continue;
        }
        for (size_t i = cursor; i < match; ++i) boxes.push_back(a[i].box);
        cursor = match + 1;
    }
    for (size_t i = cursor; i < aEnd; ++i) boxes.push_back(a[i].box);
    std::erase_if(boxes, [&](const PixelRect& r) { return r.intersect(canvas).empty(); });
    if (boxes.empty()) return {};

    // The finest grid that gives few enough rectangles; coarser tiles join neighbours.
    for (int size = std::max(1, tile); size <= 8 * std::max(1, tile); size *= 2) {
        TileGrid grid(canvas, size);
        for (const PixelRect& r : boxes) grid.mark(r);
        if (grid.markedTiles() * 10 >= grid.tiles() * 6) break;  // most of it: one pass over everything
        std::vector<PixelRect> rects = grid.rectangles();
        if (rects.size() <= std::max<size_t>(1, maxRects)) return rects;
    }
    return {canvas};
}

}  // namespace engine
