#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

// Owning handles for SDL objects (SDL's destroy functions as deleters).
struct SdlTextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;

// A number no other cached texture has had: it names a texture's pixels for as long as it lives, where
// an address may be taken again by the next texture made.
inline uint64_t nextTextureSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace engine
