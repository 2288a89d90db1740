#pragma once
#include <memory>

#include "engine/core/FrameTicks.h"
#include "engine/core/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/ParticleEmitter.h"

namespace engine {

// Steps the emitter on every frame tick by the frame's duration, until the emitter is removed from
// the tree: the listener belongs to the emitter and ends with it. The handle stops it earlier.
ListenerRef driveEmitter(FrameTicks& frames, ParticleEmitter& emitter);

// An emitter from the description at (x, y) on top of `parent`, running and driven by `frames`.
ParticleEmitter& newEmitter(Group& parent, ParticleDescription description, Random& random,
                            FrameTicks& frames, double x = 0, double y = 0);

}  // namespace engine
