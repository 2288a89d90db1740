#pragma once
#include <cstdint>
#include <string>
#include "engine/display/Canvas.h"

#include "engine/display/DisplayObject.h"

namespace engine {

// The game's drawing surface: 720 x 1280 canvas units, whatever the window or device.

// Draws the display tree. One draw() per frame; capturePng() writes the last drawn canvas.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void draw(Group& root) = 0;                    // the whole frame, root and everything in it
    virtual bool capturePng(const std::string& path) = 0;  // false when nothing could be written
    // Bytes of texture memory the renderer holds now (pictures, their variants, texts): what the
    // device reports as texture memory in use. A renderer that holds none says 0.
    virtual uint64_t textureMemoryBytes() const { return 0; }
};

// Headless runs without screenshots: draws nothing, captures nothing.
class NullRenderer final : public Renderer {
  public:
    void draw(Group&) override {}
    bool capturePng(const std::string&) override { return false; }
};

}  // namespace engine
