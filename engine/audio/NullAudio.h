/*
 * Accepts calls without producing any sound. Both kinds of load go through one private function
 * that puts a new id in a shared set; play only checks the channel and that set, and release takes
 * the id out again. No channel state is kept, so an accepted play still reads as not playing,
 * while volumes are stored and read back.
 */
#pragma once
#include <set>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Volume.h"

namespace engine {

// Headless runs: loads succeed for files that were read (as the real device would), nothing ever sounds.
class NullAudio final : public AudioDevice {
  public:
    AudioHandle loadSound(const SoundFile& sound) override { return load(sound); }
    AudioHandle loadStream(const SoundFile& sound) override { return load(sound); }
    bool play(AudioHandle sound, int channel, int plays) override;
    void seek(int, int) override {}
    void stop(int) override {}
    void stopAll() override {}
    bool isPlaying(int) const override { return false; }
    void release(AudioHandle sound) override { loaded_.erase(sound.id); }
    void setMasterVolume(float volume) override;
    float masterVolume() const override { return volume_; }
    void setChannelVolume(int channel, float volume) override { channelVolumes_.set(channel, volume); }
    float channelVolume(int channel) const override { return channelVolumes_.get(channel); }

  private:
    AudioHandle load(const SoundFile& sound);
    std::set<uint32_t> loaded_;
    // Only goes up, so a released id is not handed out to a later load.
    uint32_t nextId_ = 1;
    float volume_ = 1.0f;
    audio_detail::ChannelVolumes channelVolumes_;
};

}  // namespace engine
