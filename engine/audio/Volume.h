#pragma once
#include <array>

#include "engine/audio/AudioDevice.h"

namespace engine::audio_detail {

float clampVolume(float volume);  // NaN counts as silence

// Every channel's own volume, 1 until set; a channel out of range reads 1 and ignores a set.
class ChannelVolumes {
  public:
    ChannelVolumes() { volumes_.fill(1.0f); }
    float get(int channel) const { return AudioDevice::validChannel(channel) ? volumes_[channel] : 1.0f; }
    bool set(int channel, float volume) {  // false when the channel is out of range
        if (!AudioDevice::validChannel(channel)) return false;
        volumes_[channel] = clampVolume(volume);
        return true;
    }

  private:
    std::array<float, AudioDevice::kChannelCount + 1> volumes_;  // index 0 unused
};

}  // namespace engine::audio_detail
