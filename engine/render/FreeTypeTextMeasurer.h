#pragma once
#include <memory>
#include <string>

#include "engine/display/Text.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"

namespace engine {

// Text sizes from the real font metrics and the renderer's own wrapping rules. When no font at all
// can be opened it answers with the built-in estimate, so layout still works.
class FreeTypeTextMeasurer final : public TextMeasurer {
  public:
    explicit FreeTypeTextMeasurer(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {}
    TextSize measure(const std::string& text, const std::string& font, double size,
                     double wrapWidth) override;
    // The full layout (lines and their widths) that both measuring and drawing use; false without a font.
    bool layout(const std::string& text, const std::string& font, double size, double wrapWidth,
                TextBlock& out);
    static int pixelSize(double size);  // font sizes are whole pixels

  private:
    std::shared_ptr<FontLibrary> fonts_;
    EstimateTextMeasurer estimate_;
};

}  // namespace engine
