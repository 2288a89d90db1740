#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A picture's pixel size from the first bytes of its file (PNG or JPEG), without decoding it.
// Nothing when the bytes are not a picture this reader knows or are cut short.
std::optional<std::pair<int, int>> readImageSize(std::string_view bytes);

// Where newImage learns a picture's own size. The runtime hands its assets service to the Stage; a
// tree that is not on a stage has no pictures to ask, so its images come out 0 x 0, as an unreadable
// file does.
class PictureSizes {
  public:
    virtual ~PictureSizes() = default;
    virtual std::optional<std::pair<int, int>> pictureSize(const std::string& path) = 0;
};

}  // namespace engine
