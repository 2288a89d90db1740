// Emitters advance on the runtime's frame ticks. The listener is owned by the emitter's lifetime,
// which ends the moment the emitter (or an ancestor) is removed, so a removed emitter is never
// stepped again, even in the same frame.
#include "engine/particles/EmitterTicks.h"

namespace engine {

ListenerRef driveEmitter(FrameTicks& frames, ParticleEmitter& emitter) {
    return frames
        .add(
            [ref = Ref<ParticleEmitter>(&emitter)](const FrameEvent& e) {
                if (ParticleEmitter* em = ref.get()) em->update(e.deltaMs / 1000.0);
            },
            emitter.lifetime().watch())
        .release();
}

ParticleEmitter& newEmitter(Group& parent, ParticleDescription description, Random& random,
                            FrameTicks& frames, double x, double y) {
    auto& emitter = parent.insert(std::make_unique<ParticleEmitter>(std::move(description), random));
    emitter.x = x, emitter.y = y;
    driveEmitter(frames, emitter);
    return emitter;
}

}  // namespace engine
