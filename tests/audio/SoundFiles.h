#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/platform/Files.h"

namespace audiotest {

// A sound file as the game hands it to a device: its bytes read through Files (here over the file's
// own folder), null when it cannot be read.
inline engine::SoundFile soundAt(const std::string& path) {
    const std::filesystem::path p(path);
    engine::ScratchFiles files(p.parent_path());
    auto bytes = files.readResource(p.filename().string());
    return {path, bytes ? std::make_shared<const std::string>(std::move(*bytes)) : nullptr};
}

}  // namespace audiotest
