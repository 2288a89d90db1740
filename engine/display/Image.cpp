#include "engine/display/Image.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace engine {

std::shared_ptr<ImageSheet> ImageSheet::grid(std::string path, int frameW, int frameH, int count,
                                             int sheetW) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->path = std::move(path);
    const int perRow = std::max(1, sheetW / std::max(1, frameW));
    for (int i = 0; i < count; ++i)
        sheet->frames.push_back({(i % perRow) * frameW, (i / perRow) * frameH, frameW, frameH});
    return sheet;
}

SheetImage::SheetImage(std::shared_ptr<const ImageSheet> sheet, int frame)
    : BoxObject(0, 0), sheet_(std::move(sheet)) {
    setFrame(frame);
    if (!sheet_->frames.empty() && width() == 0) {
        const auto& f = sheet_->frames[frame_ - 1];
        setWidth(f.w), setHeight(f.h);
    }
}

void SheetImage::setFrame(int frame) {
    if (frame >= 1 && frame <= static_cast<int>(sheet_->frames.size())) frame_ = frame;
}

std::optional<std::pair<int, int>> readImageSize(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() < 24) return std::nullopt;
    auto be32 = [&](int o) {
        return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3];
    };
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(png, png + 8, head.begin())) return std::make_pair(be32(16), be32(20));
    if (head[0] == 0xFF && head[1] == 0xD8) {
        // JPEG: walk the segments to the first start-of-frame marker.
        in.clear();
        in.seekg(2);
        while (in) {
            int b = in.get();
            if (b != 0xFF) return std::nullopt;
            int marker = in.get();
            while (marker == 0xFF) marker = in.get();
            if (marker < 0) return std::nullopt;
            const int len = (in.get() << 8) | in.get();
            if (len < 2) return std::nullopt;
            const bool sof =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                unsigned char s[5];
                in.read(reinterpret_cast<char*>(s), 5);
                if (in.gcount() < 5) return std::nullopt;
                return std::make_pair((s[3] << 8) | s[4], (s[1] << 8) | s[2]);
            }
            in.seekg(len - 2, std::ios::cur);
        }
    }
    return std::nullopt;
}

}  // namespace engine

#include <map>

namespace engine {

namespace {
std::string& rootFolder() {
    static std::string root = ".";
    return root;
}
std::map<std::string, std::optional<std::pair<int, int>>>& sizeCache() {
    static std::map<std::string, std::optional<std::pair<int, int>>> cache;
    return cache;
}
}  // namespace

void setImageRoot(std::string folder) {
    rootFolder() = std::move(folder);
    sizeCache().clear();
}
const std::string& imageRoot() {
    return rootFolder();
}

std::string resolveImagePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return rootFolder() + "/" + path;
}

std::optional<std::pair<int, int>> imageSizeOf(const std::string& path) {
    auto& cache = sizeCache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto size = readImageSize(resolveImagePath(path));
    cache.emplace(path, size);
    return size;
}

}  // namespace engine
