/*
 * Tests a sound path without throwing, and limits volumes.
 */
#include "engine/audio/AudioFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace engine::audio_detail {

bool readableAudioFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    // On failure file_size returns the largest value, not 0, so ec must be tested as well.
    if (std::filesystem::file_size(path, ec) == 0 || ec) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

float clampVolume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    // 2.5 becomes 1, -0.3 becomes 0.
    return std::fmin(1.0f, std::fmax(0.0f, volume));
}

}  // namespace engine::audio_detail
