#pragma once

namespace engine::audio_detail {

float clampVolume(float volume);  // NaN counts as silence

}  // namespace engine::audio_detail
