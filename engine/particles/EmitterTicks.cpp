// Emitters advance on the runtime's frame ticks. The listener holds a Ref, which turns null the moment
// the emitter (or an ancestor) is removed, so a removed emitter is never stepped again, even in the
// same frame, and the listener removes itself on its next call.
#include "engine/particles/EmitterTicks.h"

namespace engine {

FrameTicks::Id driveEmitter(FrameTicks& frames, ParticleEmitter& emitter) {
    auto id = std::make_shared<FrameTicks::Id>(0);
    *id = frames.add([ref = Ref<ParticleEmitter>(&emitter), &frames, id](const FrameEvent& e) {
        if (ParticleEmitter* em = ref.get())
            em->update(e.deltaMs / 1000.0);
        else
            frames.remove(*id);
    });
    return *id;
}

ParticleEmitter& newEmitter(Group& parent, ParticleDescription description, Random& random,
                            FrameTicks& frames, double x, double y) {
    auto& emitter = parent.insert(std::make_unique<ParticleEmitter>(std::move(description), random));
    emitter.x = x, emitter.y = y;
    driveEmitter(frames, emitter);
    return emitter;
}

}  // namespace engine
