#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Shapes.h"

namespace engine {

// A picture from the resources, drawn at its own size unless told otherwise.
class Image : public BoxObject {
  public:
    Image(std::string path, double w, double h) : BoxObject(w, h), path(std::move(path)) {}
    DisplayKind kind() const override { return DisplayKind::Image; }
    std::string path;  // relative to the resource folder (or absolute for documents)
};

// Frames cut from one picture: each frame a rectangle of the picture in pixels.
struct ImageSheet {
    struct Frame {
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::string path;
    std::vector<Frame> frames;
    // Equal frames laid out left to right, then top to bottom.
    static std::shared_ptr<ImageSheet> grid(std::string path, int frameW, int frameH, int count, int sheetW);
};

// One frame of an image sheet at a time (frame numbers from 1).
class SheetImage : public BoxObject {
  public:
    SheetImage(std::shared_ptr<const ImageSheet> sheet, int frame);
    DisplayKind kind() const override { return DisplayKind::Sheet; }
    void setFrame(int frame);  // out-of-range frames are ignored
    int frame() const { return frame_; }
    const ImageSheet& sheet() const { return *sheet_; }

  private:
    std::shared_ptr<const ImageSheet> sheet_;
    int frame_ = 1;
};

// Reads a picture's pixel size from its file header (PNG or JPEG) without decoding it.
std::optional<std::pair<int, int>> readImageSize(const std::string& filePath);

}  // namespace engine

namespace engine {

// Where resource-relative picture paths live on disk (set once by the runtime).
void setImageRoot(std::string folder);
const std::string& imageRoot();
std::string resolveImagePath(const std::string& path);  // absolute paths are kept as they are
// The pixel size of a picture by its game path, read once and then remembered.
std::optional<std::pair<int, int>> imageSizeOf(const std::string& path);

}  // namespace engine
