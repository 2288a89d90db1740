/*
 * Lays out equal frames over one picture, shows a chosen frame as a box, and reads a picture's
 * size from its header bytes. A SheetImage shares its sheet and counts frames from 1, so frame n
 * is read from index n - 1.
 */
#include "engine/display/Image.h"

#include <algorithm>

namespace engine {

std::shared_ptr<ImageSheet> ImageSheet::grid(std::string path, int frameW, int frameH, int count,
                                             int sheetW) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->path = std::move(path);
    // Both floors keep the divisions below valid: a zero frame width cannot divide, and a sheet
    // narrower than a frame still gets one column. With sheetW 100 and frameW 30 there are 3 per
    // row, so i = 4 lands at x = 30, y = frameH.
    const int perRow = std::max(1, sheetW / std::max(1, frameW));
    for (int i = 0; i < count; ++i)
        sheet->frames.push_back({(i % perRow) * frameW, (i / perRow) * frameH, frameW, frameH});
    return sheet;
}

SheetImage::SheetImage(std::shared_ptr<const ImageSheet> sheet, int frame)
    : BoxObject(0, 0), sheet_(std::move(sheet)) {
    setFrame(frame);
    // An out-of-range number leaves frame_ at 1, so the first frame gives the size. Later setFrame
    // calls keep this size.
    if (!sheet_->frames.empty() && width() == 0) {
        const auto& f = sheet_->frames[frame_ - 1];
        setWidth(f.w), setHeight(f.h);
    }
}

void SheetImage::setFrame(int frame) {
    if (frame >= 1 && frame <= static_cast<int>(sheet_->frames.size())) frame_ = frame;
}

std::optional<std::pair<int, int>> readImageSize(std::string_view bytes) {
    if (bytes.size() < 24) return std::nullopt;
    auto at = [&](size_t o) { return static_cast<int>(static_cast<unsigned char>(bytes[o])); };
    auto be32 = [&](size_t o) { return (at(o) << 24) | (at(o + 1) << 16) | (at(o + 2) << 8) | at(o + 3); };
    static constexpr std::string_view png{"\x89PNG\r\n\x1a\n", 8};
    if (bytes.substr(0, 8) == png) return std::make_pair(be32(16), be32(20));
    if (at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    // JPEG: walk the segments to the first start-of-frame marker.
    size_t o = 2;
    while (o + 4 <= bytes.size()) {
        if (at(o) != 0xFF) return std::nullopt;
        ++o;
        while (o < bytes.size() && at(o) == 0xFF) ++o;
        if (o + 3 > bytes.size()) return std::nullopt;
        const int marker = at(o);
        const size_t len = static_cast<size_t>((at(o + 1) << 8) | at(o + 2));
        if (len < 2) return std::nullopt;
        // C4, C8 and CC lie in the same range but do not start a frame.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (o + 8 > bytes.size()) return std::nullopt;
            // Height is stored before width, so the pair is swapped here.
            return std::make_pair((at(o + 6) << 8) | at(o + 7), (at(o + 4) << 8) | at(o + 5));
        }
        // The length counts its own two bytes but not the marker: marker at 3 and length 16 lead
        // to 20.
        o += 1 + len;
    }
    return std::nullopt;
}

}  // namespace engine
