#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/core/Scope.h"
#include "engine/display/Display.h"

namespace engine {
class Runtime;
}

namespace slots {

// The memory meter (`utilities.fps`): a thin strip at the top of the screen with the texture memory
// in use, as the renderer reports it through the device. It lives in the runtime's system layer,
// above every screen, for the rest of the run once started.
class MemoryMeter {
  public:
    static constexpr double kStripWidth = 175, kStripHeight = 20, kCentreX = 120;

    explicit MemoryMeter(engine::Runtime& rt) : rt_(rt) {}
    ~MemoryMeter();

    void createLayout();  // the strip and its text, reading "0/10"
    void updateMemory();  // "Mem: <m> mb", m the bytes in use / 1,000,000 in full; brought to the front
    void startFPS(double periodMs);  // the layout, then updateMemory every periodMs without end

    const engine::Text* text() const { return text_.get(); }
    const engine::Group* layer() const { return layer_.get(); }

  private:
    engine::Runtime& rt_;
    engine::Scope scope_;
    engine::Ref<engine::Group> layer_;
    engine::Ref<engine::Rect> strip_;
    engine::Ref<engine::Text> text_;
};

// "Mem: 12.345678 mb" for 12,345,678 bytes: the megabytes written in full, no rounding.
std::string memoryText(uint64_t bytes);

}  // namespace slots
