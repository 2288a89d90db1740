/*
 * Limits a volume to [0, 1]; infinities land on the nearer end.
 */
#include "engine/audio/Volume.h"

#include <cmath>

namespace engine::audio_detail {

float clampVolume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    return std::fmin(1.0f, std::fmax(0.0f, volume));
}

}  // namespace engine::audio_detail
