// The meter is one group in the system layer: the black strip against the top edge and the text
// centred on it. The group is brought to the front at every update, so toasts or a developer's
// capture made since do not cover it for long.
#include "utilities/MemoryMeter.h"

#include "engine/runtime/Runtime.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

std::string memoryText(uint64_t bytes) {
    return "Mem: " + numberText(static_cast<double>(bytes) / 1000000.0) + " mb";
}

MemoryMeter::~MemoryMeter() {
    scope_.end();
    if (Group* g = layer_.get()) g->removeSelf();
}

void MemoryMeter::createLayout() {
    if (layer_) return;
    Group& g = newGroup(rt_.systemLayer());
    g.id = "memoryMeter";
    layer_ = &g;
    Rect& strip = newRect(g, kCentreX, kStripHeight / 2, kStripWidth, kStripHeight);
    strip.setFillColor(0, 0, 0);
    strip.alpha = 0.6;
    strip_ = &strip;
    Text& t = newText(g, "0/10", kCentreX, kStripHeight / 2, "system", 15);
    t.id = "memoryMeterText";
    text_ = &t;
}

void MemoryMeter::updateMemory() {
    Text* t = text_.get();
    Group* g = layer_.get();
    if (!t || !g) return;
    t->setText(memoryText(rt_.device().textureMemoryUsed()));
    t->x = kCentreX, t->y = kStripHeight / 2;
    g->toFront();
}

void MemoryMeter::startFPS(double periodMs) {
    createLayout();
    rt_.every(scope_, periodMs, 0, [this](const TimerEvent&) { updateMemory(); });
}

}  // namespace slots
