#pragma once
#include <string>

namespace engine::audio_detail {

// True when `path` names a regular, readable, non-empty file; the backends' shared load check.
bool readableAudioFile(const std::string& path);
float clampVolume(float volume);  // NaN counts as silence

}  // namespace engine::audio_detail
