#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/DrawList.h"
#include "engine/render/Geometry.h"
#include "engine/render/TextTextures.h"
#include "engine/render/TextureCache.h"

namespace engine {

// Walks the display tree once per frame and turns every visible object into SDL geometry on the
// current render target (the canvas). The walk records the frame's draws as a DrawList; painting
// plays a list back, over the whole canvas or only over some areas of it (each cleared, then drawn
// with every draw clipped to it, which gives the same pixels there as a whole repaint). Given the
// canvas surface, plain copies of pictures and texts that keep their pixels go onto it directly.
class SdlPainter {
  public:
    SdlPainter(SDL_Renderer* renderer, TextureCache& pictures, TextTextures& texts,
               SDL_Surface* canvasSurface = nullptr)
        : renderer_(renderer), pictures_(pictures), texts_(texts), canvasSurface_(canvasSurface) {}
    // Clears the target (canvasW x canvasH pixels), then draws root, its canvas units put on the target
    // through `toTarget` (the band below the canvas is painted shifted up onto a target of its own).
    void paintFrame(Group& root, int canvasW, int canvasH, uint64_t frame, const Transform& toTarget = {});
    // The draws of `root` as the frame would make them (textures looked up, none drawn).
    void record(Group& root, int canvasW, int canvasH, uint64_t frame, DrawList& out,
                const Transform& toTarget = {});
    // Paints `list` into `area` of the canvas only: cleared to black, then every draw touching it.
    // Only draws [from, to) when asked: from the first, over black; from a later one, over what the
    // canvas holds there (the pixels the draws before it leave).
    void replay(const DrawList& list, const PixelRect& area, size_t from = 0, size_t to = SIZE_MAX);
    // Widens `areas` so that none cuts through a scaled, rotated or particle draw of a picture among
    // draws [from, to): SDL places the pixels of a scaled copy that a clip cuts a little differently
    // from those of the whole copy, so such a draw is either all inside an area or all outside it.
    // Copies the painter scales itself onto the canvas surface are placed by their own clip and
    // cut to the area, so they need no widening.
    void settleAreas(const DrawList& list, std::vector<PixelRect>& areas, size_t from = 0,
                     size_t to = SIZE_MAX) const;

  private:
    void paint(DisplayObject& obj, const Transform& parentToCanvas, float parentAlpha);
    void paintContainer(Container& c, const Transform& toCanvas, float alpha);
    void paintShape(DisplayObject& obj, const Transform& toCanvas, float alpha);
    void paintPicture(DisplayObject& obj, const std::string& path, std::optional<SDL_Rect> frame,
                      const Transform& toCanvas, float alpha);
    void paintText(Text& text, const Transform& toCanvas, float alpha);
    void paintLine(Line& line, const Transform& toCanvas, float alpha);
    void paintEmitter(ParticleEmitter& emitter, const Transform& toCanvas, float alpha);
    void submit(const RenderMesh& mesh, SDL_Texture* texture, const DirectPicture* direct = nullptr,
                uint64_t textureSerial = 0, bool additive = false, bool triangles = false);
    void execute(const DrawList& list, const DrawCommand& c, const SDL_Rect& clip, const SDL_Rect& area);
    bool staysWhole(const DrawList& list, const DrawCommand& c) const;
    bool scalesItself(const DirectPicture* direct, SDL_Texture* texture, const SDL_Rect& src,
                      const SDL_FRect& dst) const;
    static PixelRect reach(const DrawList& list, const DrawCommand& c);
    // clip: the draw's clip cut to the area painted; drawClip: the draw's own; area: the one painted.
    bool copyAsRect(const RenderVertex* v, size_t vertices, size_t indices, SDL_Texture* texture,
                    const DirectPicture* direct, const SDL_Rect& clip, const SDL_Rect& drawClip,
                    const SDL_Rect& area);
    bool fillAsRect(const DrawList& list, const DrawCommand& c, const SDL_Rect& clip);

    SDL_Renderer* renderer_;
    TextureCache& pictures_;
    TextTextures& texts_;
    SDL_Surface* canvasSurface_;  // offscreen: the surface the renderer draws on; else null
    uint64_t frame_ = 0;
    SDL_Rect canvas_{0, 0, 0, 0};
    std::vector<SDL_Rect> clips_;  // innermost last; empty: the whole canvas
    DrawList* out_ = nullptr;      // where the walk records
    DrawList own_;                 // paintFrame()'s list
    RenderMesh mesh_;
    std::vector<SDL_Vertex> vertices_;
    SurfacePtr fill_;              // fillAsRect()'s colour, blended onto the canvas surface
    Uint32 fillColor_ = 0;         // the colour in filled_, fill_ from its top left corner
    SDL_Rect filled_{0, 0, 0, 0};  // the part of fill_ holding fillColor_
    bool fillUsed_ = false;        // fill_ was drawn since the last record(); else it is given back
};

}  // namespace engine
