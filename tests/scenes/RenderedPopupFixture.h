#pragma once
// A popup fixture whose stage measures text with a real offscreen renderer drawing from the
// runtime's own assets, as the shell's does: for tests of what only real font metrics or pixels show.
#include <memory>

#include "engine/render/SdlRenderer.h"
#include "tests/scenes/PopupTestSupport.h"

namespace popuptest {

struct RenderedPopupFixture : PopupFixture {
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::offscreen(rt.assets());
    RenderedPopupFixture() {
        if (renderer) rt.stage().setTextMeasurer(&renderer->textMeasurer());
    }
    ~RenderedPopupFixture() override { rt.stage().setTextMeasurer(nullptr); }
};

}  // namespace popuptest
