// The frame walk. Each object's local transform is composed onto its parent's, alpha multiplies down
// the tree, and invisible or fully transparent subtrees are skipped. Containers push a clip rectangle
// (the canvas-aligned box around their clip box, so a rotated container clips to its bounding box)
// intersected with the enclosing clip, and pop it after their children. Every object becomes one mesh
// in canvas coordinates, submitted with SDL_RenderGeometry; meshes entirely outside the current clip
// are dropped before reaching SDL. Filters apply to the object itself: vertical blur swaps in a
// blurred texture (pictures and texts), brightness draws the object again in white at the filter's
// intensity. Groups draw nothing of their own. An emitter's live particles become rotated, tinted
// copies of its picture, one draw each (the particle's size is the picture's longer side) in the
// emitter's coordinates, drawn with additive blending when its description asks for it (the
// texture's blend mode is set for that draw and put back).
#include "engine/render/SdlPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FreeTypeTextMeasurer.h"

namespace engine {

namespace {

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

double pixelScale(const Transform& t) {
    return std::sqrt(std::abs(t.determinant()));
}

Bounds inflate(const Bounds& b, double d) {
    Bounds out{b.xMin - d, b.yMin - d, b.xMax + d, b.yMax + d};
    if (out.xMin > out.xMax) out.xMin = out.xMax = (b.xMin + b.xMax) / 2;
    if (out.yMin > out.yMax) out.yMin = out.yMax = (b.yMin + b.yMax) / 2;
    return out;
}

bool brightens(const DisplayObject& o) {
    return o.filter.kind == Filter::Kind::Brightness && o.filter.intensity > 0;
}
bool blurs(const DisplayObject& o) {
    return o.filter.kind == Filter::Kind::VerticalBlur && o.filter.blurSize > 0;
}

}  // namespace

void SdlPainter::paintFrame(Group& root, int canvasW, int canvasH, uint64_t frame,
                            const Transform& toTarget) {
    record(root, canvasW, canvasH, frame, own_, toTarget);
    replay(own_, {0, 0, canvasW, canvasH});
}

void SdlPainter::record(Group& root, int canvasW, int canvasH, uint64_t frame, DrawList& out,
                        const Transform& toTarget) {
    frame_ = frame;
    canvas_ = {0, 0, canvasW, canvasH};
    if (!fillUsed_) fill_.reset();  // up to a canvas's worth, kept only while such fills are drawn
    fillUsed_ = false;
    clips_.clear();
    out.clear();
    out_ = &out;
    paint(root, toTarget, 1.0f);
    out_ = nullptr;
    out.dropHidden();
    texts_.trim(frame);
    pictures_.trim(frame);
}

void SdlPainter::replay(const DrawList& list, const PixelRect& area, size_t from, size_t to) {
    const SDL_Rect whole{area.x, area.y, area.w, area.h};
    SDL_RenderSetClipRect(renderer_, &whole);
    if (from == 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, &whole);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const auto& commands = list.commands();
    for (size_t i = from; i < std::min(to, commands.size()); ++i) {
        const DrawCommand& c = commands[i];
        const PixelRect touched = c.box.intersect(area);
        if (touched.empty()) continue;
        const PixelRect clip = c.clip.intersect(area);
        execute(list, c, SDL_Rect{clip.x, clip.y, clip.w, clip.h}, whole);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlPainter::paint(DisplayObject& obj, const Transform& parentToCanvas, float parentAlpha) {
    if (!obj.isVisible) return;
    const float alpha = parentAlpha * static_cast<float>(std::clamp(obj.alpha, 0.0, 1.0));
    if (alpha <= 0) return;
    const Transform t = parentToCanvas * obj.localTransform();
    switch (obj.kind()) {
        case DisplayKind::Group:
            for (auto& c : static_cast<Group&>(obj).children()) paint(*c, t, alpha);
            break;
        case DisplayKind::Container:
            paintContainer(static_cast<Container&>(obj), t, alpha);
            break;
        case DisplayKind::Rect:
        case DisplayKind::RoundedRect:
        case DisplayKind::Circle:
            paintShape(obj, t, alpha);
            break;
        case DisplayKind::Line:
            paintLine(static_cast<Line&>(obj), t, alpha);
            break;
        case DisplayKind::Image:
            paintPicture(obj, static_cast<Image&>(obj).path, std::nullopt, t, alpha);
            break;
        case DisplayKind::Sheet: {
            auto& s = static_cast<SheetImage&>(obj);
            const auto& frames = s.sheet().frames;
            if (s.frame() < 1 || s.frame() > static_cast<int>(frames.size())) break;
            const auto& f = frames[s.frame() - 1];
            paintPicture(obj, s.sheet().path, SDL_Rect{f.x, f.y, f.w, f.h}, t, alpha);
            break;
        }
        case DisplayKind::Text:
            paintText(static_cast<Text&>(obj), t, alpha);
            break;
        case DisplayKind::Emitter:
            paintEmitter(static_cast<ParticleEmitter&>(obj), t, alpha);
            break;
    }
}

void SdlPainter::paintContainer(Container& c, const Transform& toCanvas, float alpha) {
    const Bounds box = toCanvas.map(c.clipBox());
    const int x0 = static_cast<int>(std::floor(box.xMin)), y0 = static_cast<int>(std::floor(box.yMin));
    const int x1 = static_cast<int>(std::ceil(box.xMax)), y1 = static_cast<int>(std::ceil(box.yMax));
    SDL_Rect own{x0, y0, x1 - x0, y1 - y0}, clip;
    const SDL_Rect& outer = clips_.empty() ? canvas_ : clips_.back();
    if (!SDL_IntersectRect(&own, &outer, &clip)) return;  // nothing of it shows
    clips_.push_back(clip);
    for (auto& child : c.children()) paint(*child, toCanvas, alpha);
    clips_.pop_back();
}

void SdlPainter::paintShape(DisplayObject& obj, const Transform& toCanvas, float alpha) {
    mesh_.clear();
    const Bounds box = obj.localBounds();
    const double scale = pixelScale(toCanvas);
    const double half = obj.strokeWidth > 0 ? obj.strokeWidth / 2 : 0;
    const bool stroked = half > 0 && obj.strokeColor.a > 0;
    if (obj.kind() == DisplayKind::Circle) {
        const double r = static_cast<const Circle&>(obj).radius;
        const int n = segmentsForArc((r + half) * scale, 360);
        addFilledPolygon(mesh_, ellipseOutline(box, n), box, obj.fill, alpha, toCanvas);
        if (stroked)
            addRing(mesh_, ellipseOutline(inflate(box, half), n), ellipseOutline(inflate(box, -half), n),
                    withAlpha(obj.strokeColor, alpha), toCanvas);
    } else {
        double r = 0;
        if (obj.kind() == DisplayKind::RoundedRect)
            r = std::clamp(static_cast<const RoundedRect&>(obj).cornerRadius, 0.0,
                           std::min(box.width(), box.height()) / 2);
        const int n = r > 0 ? segmentsForArc((r + half) * scale, 90) : 1;
        addFilledPolygon(mesh_, roundedRectOutline(box, r, n), box, obj.fill, alpha, toCanvas);
        if (stroked) {
            // Square corners stay square; round ones keep matching point counts inside and out.
            const double outerR = r > 0 ? r + half : 0, innerR = r > 0 ? std::max(r - half, 1e-6) : 0;
            addRing(mesh_, roundedRectOutline(inflate(box, half), outerR, n),
                    roundedRectOutline(inflate(box, -half), innerR, n), withAlpha(obj.strokeColor, alpha),
                    toCanvas);
        }
    }
    submit(mesh_, nullptr);
    if (brightens(obj)) submit(whitened(mesh_, static_cast<float>(obj.filter.intensity)), nullptr);
}

void SdlPainter::paintLine(Line& line, const Transform& toCanvas, float alpha) {
    mesh_.clear();
    // A line with no width set is a hairline, as in most drawing APIs.
    const double width = line.strokeWidth > 0 ? line.strokeWidth : 1;
    addPolyline(mesh_, line.points, width, withAlpha(line.strokeColor, alpha), toCanvas);
    submit(mesh_, nullptr);
    if (brightens(line)) submit(whitened(mesh_, static_cast<float>(line.filter.intensity)), nullptr);
}

void SdlPainter::paintPicture(DisplayObject& obj, const std::string& path, std::optional<SDL_Rect> frame,
                              const Transform& toCanvas, float alpha) {
    const Bounds box = obj.localBounds();
    if (box.width() <= 0 || box.height() <= 0) return;
    const Paint tint = obj.fill.kind == Paint::Kind::None ? Paint::solid({1, 1, 1, 1}) : obj.fill;
    const TextureCache::Entry* entry = nullptr;
    Bounds uv{0, 0, 1, 1};
    if (blurs(obj)) {
        TextureCache::Variant v;
        if (frame) v.area = *frame;
        v.blurSize = obj.filter.blurSize, v.blurSigma = obj.filter.blurSigma;
        entry = &pictures_.variant(path, v);
    } else {
        entry = &pictures_.picture(path, frame_);
        if (frame && entry->width > 0 && entry->height > 0)
            uv = {double(frame->x) / entry->width, double(frame->y) / entry->height,
                  double(frame->x + frame->w) / entry->width, double(frame->y + frame->h) / entry->height};
    }
    if (!entry->texture) return;  // missing or unreadable picture: nothing to draw
    mesh_.clear();
    addTexturedQuad(mesh_, box, uv, tint, alpha, toCanvas);
    submit(mesh_, entry->texture.get(), entry->direct.get(), entry->serial);
    if (brightens(obj)) {
        TextureCache::Variant v;
        if (frame) v.area = *frame;
        v.silhouette = true;
        const auto& white = pictures_.variant(path, v);
        if (!white.texture) return;
        RenderMesh lift = whitened(mesh_, static_cast<float>(obj.filter.intensity));
        for (auto& vx : lift.vertices)  // the silhouette is the frame alone
            if (frame) {
                vx.u = static_cast<float>((vx.u - uv.xMin) / (uv.xMax - uv.xMin));
                vx.v = static_cast<float>((vx.v - uv.yMin) / (uv.yMax - uv.yMin));
            }
        submit(lift, white.texture.get(), white.direct.get(), white.serial);
    }
}

void SdlPainter::paintText(Text& text, const Transform& toCanvas, float alpha) {
    TextTextures::Key key;
    key.text = text.text(), key.font = text.font(),
    key.pixelSize = FreeTypeTextMeasurer::pixelSize(text.size());
    key.wrapWidth = text.wrapWidth(), key.align = text.align;
    if (blurs(text)) key.blurSize = text.filter.blurSize, key.blurSigma = text.filter.blurSigma;
    key.fill = text.fill;
    if ((key.emboss = text.emboss)) key.highlight = text.embossHighlight, key.shadow = text.embossShadow;
    const auto& entry = texts_.get(key, frame_);
    if (!entry.texture) return;
    const double left = -text.anchorX * entry.block.width, top = -text.anchorY * entry.block.height;
    const Bounds quad{left + entry.left, top + entry.top, left + entry.left + entry.width,
                      top + entry.top + entry.height};
    mesh_.clear();
    addTexturedQuad(mesh_, quad, {0, 0, 1, 1}, Paint::solid({1, 1, 1, 1}), alpha, toCanvas);
    submit(mesh_, entry.texture.get(), entry.direct.get(), entry.serial);
    if (!brightens(text)) return;
    // The glyphs alone in white (no emboss) lift the text towards white.
    key.fill = Paint::solid({1, 1, 1, 1}), key.emboss = false, key.highlight = key.shadow = {};
    const auto& white = texts_.get(key, frame_);
    if (!white.texture) return;
    const Bounds glyphs{left + white.left, top + white.top, left + white.left + white.width,
                        top + white.top + white.height};
    mesh_.clear();
    addTexturedQuad(mesh_, glyphs, {0, 0, 1, 1}, Paint::solid({1, 1, 1, 1}),
                    alpha * static_cast<float>(std::min(1.0, text.filter.intensity)), toCanvas);
    submit(mesh_, white.texture.get(), white.direct.get(), white.serial);
}

void SdlPainter::paintEmitter(ParticleEmitter& emitter, const Transform& toCanvas, float alpha) {
    if (emitter.particleCount() == 0) return;
    const auto& entry = pictures_.picture(emitter.texturePath, frame_);
    if (!entry.texture) return;
    // A particle's size is the picture's longer side; a streak (rain) keeps its shape.
    const double longer = std::max(entry.width, entry.height);
    if (longer <= 0) return;
    const double fx = entry.width / longer / 2, fy = entry.height / longer / 2;
    // One draw a particle: a window then repaints where particles were and are, not the whole
    // spread of a burst that crosses the screen. Drawn as triangles, as they were when the particles
    // made one mesh (a lone particle, as before, may go as a copy).
    const bool triangles = emitter.particleCount() > 1;
    for (const Particle& p : emitter.particles()) {
        const double hx = p.size * fx, hy = p.size * fy;
        const Color c{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f),
                      std::clamp(p.color.b, 0.0f, 1.0f), std::clamp(p.color.a, 0.0f, 1.0f)};
        if (p.size <= 0 || c.a <= 0) continue;
        const Transform at = toCanvas * Transform::translate(p.x, p.y) * Transform::rotate(p.rotation);
        mesh_.clear();
        addTexturedQuad(mesh_, {-hx, -hy, hx, hy}, {0, 0, 1, 1}, Paint::solid(c), alpha, at);
        submit(mesh_, entry.texture.get(), nullptr, entry.serial, emitter.additive(), triangles);
    }
}

namespace {

// The copy an upright, unflipped textured quad of one colour is: the texture's pixels it takes and
// where they go. False for any other triangles.
bool asCopy(const RenderVertex* v, size_t vertices, size_t indices, SDL_Texture* texture, SDL_Rect& src,
            SDL_FRect& dst) {
    if (vertices != 4 || indices != 6) return false;
    if (v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x) return false;
    if (!(v[1].x > v[0].x && v[2].y > v[1].y)) return false;
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const double sx = v[0].u * tw, sy = v[0].v * th, ex = v[2].u * tw, ey = v[2].v * th;
    src = {static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
           static_cast<int>(std::lround(ex - sx)), static_cast<int>(std::lround(ey - sy))};
    if (src.w <= 0 || src.h <= 0) return false;
    dst = {v[0].x, v[0].y, v[1].x - v[0].x, v[2].y - v[1].y};
    return true;
}

}  // namespace

bool SdlPainter::scalesItself(const DirectPicture* direct, SDL_Texture* texture, const SDL_Rect& src,
                              const SDL_FRect& dst) const {
    SDL_ScaleMode filter = SDL_ScaleModeNearest;
    return direct && canvasSurface_ && direct->matches(texture) &&
           SDL_GetTextureScaleMode(texture, &filter) == 0 && filter != SDL_ScaleModeNearest &&
           direct->scalesItself(canvasSurface_, src, dst);
}

bool SdlPainter::staysWhole(const DrawList& list, const DrawCommand& c) const {
    if (!c.texture) return false;
    if (c.triangles) return true;
    // SDL turns upright textured quads into copies, and a scaled copy cut by a clip samples its
    // picture a little off from the whole one; so every textured draw but a copy that SDL makes at
    // the picture's own size (its width and height cut to integers, as SDL cuts them) is kept whole.
    SDL_Rect src;
    SDL_FRect dst;
    if (!asCopy(list.vertices().data() + c.firstVertex, c.vertexCount, c.indexCount, c.texture, src, dst))
        return true;
    // Copies drawn by DirectPicture are placed by their own clip, not the area's: any area may cut them.
    if (!c.additive && scalesItself(c.direct, c.texture, src, dst)) return false;
    return static_cast<int>(dst.w) != src.w || static_cast<int>(dst.h) != src.h;
}

// The pixels a draw kept whole can change: for a copy exactly those SDL gives it (its corner and
// size cut to integers), within its clip, so that pictures side by side (reels) do not reach into
// each other; for anything else its box.
PixelRect SdlPainter::reach(const DrawList& list, const DrawCommand& c) {
    SDL_Rect src;
    SDL_FRect dst;
    constexpr float kFar = 1 << 24;
    if (c.triangles ||
        !asCopy(list.vertices().data() + c.firstVertex, c.vertexCount, c.indexCount, c.texture, src, dst) ||
        !(std::abs(dst.x) < kFar && std::abs(dst.y) < kFar && dst.w < kFar && dst.h < kFar))
        return c.box;
    return PixelRect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                     static_cast<int>(dst.h)}
        .intersect(c.clip);
}

void SdlPainter::settleAreas(const DrawList& list, std::vector<PixelRect>& areas, size_t from,
                             size_t to) const {
    std::vector<PixelRect> whole;
    for (size_t i = from; i < std::min(to, list.commands().size()); ++i)
        if (staysWhole(list, list.commands()[i]))
            if (const PixelRect r = reach(list, list.commands()[i]); !r.empty()) whole.push_back(r);
    if (whole.empty()) return;
    // Widened areas come to overlap, and what two share would be painted twice: two that overlap
    // become their union when that paints no more than the two did, and the union is settled again.
    for (bool changed = true; changed;) {
        changed = false;
        for (PixelRect& a : areas)
            for (bool grew = true; grew;) {
                grew = false;
                for (const PixelRect& box : whole) {
                    if (box.intersect(a).empty() || box.unite(a) == a) continue;
                    a = a.unite(box);
                    grew = true;
                }
            }
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const PixelRect both = areas[i].unite(areas[j]);
                if (areas[i].intersect(areas[j]).empty() || both.area() > areas[i].area() + areas[j].area())
                    continue;
                areas[i] = both;
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
                --j;
            }
    }
}

// An upright, unflipped textured quad of one colour is a plain (possibly scaled) copy: SDL's
// blitters do that far faster than its triangle rasteriser, and the result is the same. On the
// canvas surface, a copy of a picture that kept its pixels skips SDL, placed, scaled and blended as
// SDL's software renderer does it (each coordinate cut to an integer).
bool SdlPainter::copyAsRect(const RenderVertex* v, size_t vertices, size_t indices, SDL_Texture* texture,
                            const DirectPicture* direct, const SDL_Rect& clip, const SDL_Rect& drawClip,
                            const SDL_Rect& area) {
    SDL_Rect src;
    SDL_FRect dst;
    if (!asCopy(v, vertices, indices, texture, src, dst)) return false;
    const Color& c = v[0].color;
    const Uint8 r = channel(c.r), g = channel(c.g), b = channel(c.b), a = channel(c.a);
    // Set even when SDL is skipped, so the texture is left as an SDL copy would leave it.
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    constexpr float kFar = 1 << 24;  // beyond this a float position is no longer exact
    if (direct && canvasSurface_ && r == 255 && g == 255 && b == 255 && a == 255 && std::abs(dst.x) < kFar &&
        std::abs(dst.y) < kFar && static_cast<int>(dst.w) == src.w && static_cast<int>(dst.h) == src.h &&
        direct->matches(texture)) {
        SDL_RenderFlush(renderer_);  // whatever SDL still holds goes under this picture
        if (direct->draw(canvasSurface_, src, static_cast<int>(dst.x), static_cast<int>(dst.y), clip))
            return true;
    }
    // Scaled or tinted copies too: SDL would scale each into a surface made for it and blend that.
    // Placed by the draw's own clip and cut to the area being painted, so that its pixels are those
    // of a whole paint wherever an area cuts it.
    if (scalesItself(direct, texture, src, dst)) {
        SDL_RenderFlush(renderer_);
        if (direct->drawScaled(canvasSurface_, src, dst, drawClip, r, g, b, a, &area)) return true;
    }
    return SDL_RenderCopyF(renderer_, texture, &src, &dst) == 0;
}

void SdlPainter::submit(const RenderMesh& mesh, SDL_Texture* texture, const DirectPicture* direct,
                        uint64_t textureSerial, bool additive, bool triangles) {
    if (mesh.empty() || !out_) return;
    float x0 = mesh.vertices[0].x, x1 = x0, y0 = mesh.vertices[0].y, y1 = y0;
    for (const auto& v : mesh.vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const SDL_Rect& clip = clips_.empty() ? canvas_ : clips_.back();
    if (x1 < clip.x || y1 < clip.y || x0 > clip.x + clip.w || y0 > clip.y + clip.h) return;
    if (!(x0 == x0 && x1 == x1 && y0 == y0 && y1 == y1)) return;  // NaN: nothing SDL would place
    // Every pixel the draw can touch, a pixel wider than its corners for the rasteriser's rounding.
    auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
    const PixelRect clipRect{clip.x, clip.y, clip.w, clip.h};
    const int bx0 = whole(std::floor(x0)) - 1, by0 = whole(std::floor(y0)) - 1;
    const PixelRect box =
        PixelRect{bx0, by0, whole(std::ceil(x1)) + 1 - bx0, whole(std::ceil(y1)) + 1 - by0}.intersect(
            clipRect);
    if (box.empty()) return;
    out_->add(mesh, texture, direct, textureSerial, additive, clipRect, box, triangles);
}

// A shape that is an upright rectangle on whole pixels in one colour (a backdrop, a dim, a bar), as
// its fan of four triangles from the centre. SDL's software renderer blends each triangle of one
// colour by filling a surface of the triangle's box with it (allocated, zeroed and freed each time:
// for a full-screen dim four times a frame, megabytes of fresh pages) and blitting that onto the
// canvas. The four triangles cover each pixel of the rectangle once (the rasteriser's top-left rule)
// and the cleared rest of each box blends to nothing, so one blit of a surface of that colour over
// the rectangle with the same blitter gives the same pixels. Upright rectangles on fractional
// pixels, gradients and every other shape stay with SDL.
bool SdlPainter::fillAsRect(const DrawList& list, const DrawCommand& c, const SDL_Rect& clip) {
    if (!canvasSurface_ || c.texture || c.additive || c.vertexCount != 5 || c.indexCount != 12) return false;
    if (canvasSurface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const RenderVertex* v = list.vertices().data() + c.firstVertex;
    const int* k = list.indices().data() + c.firstIndex;
    for (int t = 0; t < 4; ++t)
        if (k[3 * t] != 0 || k[3 * t + 1] != 1 + t || k[3 * t + 2] != 1 + (t + 1) % 4) return false;
    const Uint8 r = channel(v[0].color.r), g = channel(v[0].color.g), b = channel(v[0].color.b),
                a = channel(v[0].color.a);
    for (int i = 1; i < 5; ++i)
        if (channel(v[i].color.r) != r || channel(v[i].color.g) != g || channel(v[i].color.b) != b ||
            channel(v[i].color.a) != a)
            return false;
    constexpr float kFar = 1 << 24;  // whole numbers up to here are exact floats
    float x0 = v[1].x, x1 = x0, y0 = v[1].y, y1 = y0;
    for (int i = 1; i < 5; ++i) {
        if (!(std::abs(v[i].x) < kFar && std::abs(v[i].y) < kFar) || v[i].x != std::floor(v[i].x) ||
            v[i].y != std::floor(v[i].y))
            return false;
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x), y0 = std::min(y0, v[i].y),
        y1 = std::max(y1, v[i].y);
    }
    // Four distinct corners in order around the rectangle, the centre inside it.
    int corners = 0;
    for (int i = 1; i < 5; ++i) {
        const RenderVertex &p = v[i], &q = v[i % 4 + 1];
        if (!((p.x == x0 || p.x == x1) && (p.y == y0 || p.y == y1)) || !(p.x == q.x || p.y == q.y))
            return false;
        corners |= 1 << ((p.x == x1 ? 1 : 0) + (p.y == y1 ? 2 : 0));
    }
    if (corners != 0xF || !(v[0].x > x0 && v[0].x < x1 && v[0].y > y0 && v[0].y < y1)) return false;
    const SDL_Rect rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                        static_cast<int>(y1 - y0)},
        whole{0, 0, canvasSurface_->w, canvasSurface_->h};
    SDL_Rect bounds, shown;
    if (!SDL_IntersectRect(&clip, &whole, &bounds) || !SDL_IntersectRect(&rect, &bounds, &shown))
        return true;  // nothing of it shows
    if (!fill_ || fill_->w < shown.w || fill_->h < shown.h) {
        fill_.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(shown.w, fill_ ? fill_->w : 0),
                                                   std::max(shown.h, fill_ ? fill_->h : 0), 32,
                                                   SDL_PIXELFORMAT_ARGB8888));
        if (!fill_) return false;
        SDL_SetSurfaceBlendMode(fill_.get(), SDL_BLENDMODE_BLEND);
        filled_ = {};
    }
    // Only the corner the blit takes is filled: fills of other colours in between cost no more
    // than their own size.
    if (const Uint32 want = SDL_MapRGBA(fill_->format, r, g, b, a);
        want != fillColor_ || filled_.w < shown.w || filled_.h < shown.h) {
        if (want != fillColor_) filled_ = {};
        fillColor_ = want;
        filled_ = {0, 0, std::max(filled_.w, shown.w), std::max(filled_.h, shown.h)};
        SDL_FillRect(fill_.get(), &filled_, fillColor_);
    }
    fillUsed_ = true;
    SDL_RenderFlush(renderer_);  // whatever SDL still holds goes under this fill
    // The renderer keeps its clip on the surface; ours is applied here and the renderer's put back.
    SDL_Rect kept;
    SDL_GetClipRect(canvasSurface_, &kept);
    SDL_SetClipRect(canvasSurface_, &shown);
    SDL_Rect from{0, 0, shown.w, shown.h}, to = shown;
    const bool drawn = SDL_BlitSurface(fill_.get(), &from, canvasSurface_, &to) == 0;
    SDL_SetClipRect(canvasSurface_, &kept);
    return drawn;
}

void SdlPainter::execute(const DrawList& list, const DrawCommand& c, const SDL_Rect& clip,
                         const SDL_Rect& area) {
    SDL_RenderSetClipRect(renderer_, &clip);
    const RenderVertex* v = list.vertices().data() + c.firstVertex;
    if (!c.texture && fillAsRect(list, c, clip)) return;
    if (c.additive) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_ADD);
    const bool copied = c.texture && !c.triangles &&
                        copyAsRect(v, c.vertexCount, c.indexCount, c.texture, c.direct, clip,
                                   SDL_Rect{c.clip.x, c.clip.y, c.clip.w, c.clip.h}, area);
    if (!copied) {
        vertices_.resize(c.vertexCount);
        for (size_t i = 0; i < c.vertexCount; ++i)
            vertices_[i] = {
                {v[i].x, v[i].y},
                {channel(v[i].color.r), channel(v[i].color.g), channel(v[i].color.b), channel(v[i].color.a)},
                {v[i].u, v[i].v}};
        SDL_RenderGeometry(renderer_, c.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           list.indices().data() + c.firstIndex, static_cast<int>(c.indexCount));
    }
    if (c.additive) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
