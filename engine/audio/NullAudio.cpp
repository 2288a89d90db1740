// The null device keeps only the set of live handles, so a headless run fails to load exactly the
// files a real device would fail on and accepts exactly the handles a real device would accept.
#include "engine/audio/NullAudio.h"

#include "engine/audio/Volume.h"

namespace engine {

AudioHandle NullAudio::load(const SoundFile& sound) {
    if (!sound.readable()) return {};
    AudioHandle h{nextId_++};
    loaded_.insert(h.id);
    return h;
}

bool NullAudio::play(AudioHandle sound, int channel, int) {
    return validChannel(channel) && loaded_.count(sound.id) > 0;
}

void NullAudio::setMasterVolume(float volume) {
    volume_ = audio_detail::clampVolume(volume);
}

}  // namespace engine
