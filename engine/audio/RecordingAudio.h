#pragma once
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Volume.h"

namespace engine {

enum class AudioKind { Sound, Stream };

// One call the recording device received, in the order received.
struct AudioEvent {
    enum class Type { Load, LoadFailed, Play, Seek, Stop, StopAll, Release, Volume, ChannelVolume };
    Type type = Type::Load;
    int channel = 0;                    // Play, Seek, Stop, ChannelVolume
    AudioHandle handle;                 // Load, Play, Release
    std::string path;                   // Load, LoadFailed, Play, Release
    AudioKind kind = AudioKind::Sound;  // Load, LoadFailed
    int plays = 0;                      // Play
    float volume = 1.0f;                // Play (master x channel volume then), Volume, ChannelVolume
    int ms = 0;                         // Seek
    std::string describe() const;       // one readable line, e.g. "play 4 sounds/payout.ogg plays=1 volume=1"
};

// What a channel is playing right now.
struct ChannelPlay {
    AudioHandle handle;
    std::string path;
    int plays = 1;
    float volume = 1.0f;
    int positionMs = 0;  // the last seek, 0 when never sought
};

// Test and driver device: remembers the latest kMaxEvents calls and what each channel is playing. A
// finite play keeps its channel busy until the test calls finish(), as if the sound had ended.
class RecordingAudio final : public AudioDevice {
  public:
    // About ten calls a spin: a long driven run keeps the last couple of thousand spins' worth.
    static constexpr size_t kMaxEvents = 20000;

    // With requireFiles, loads fail for files that could not be read, as on a real device.
    explicit RecordingAudio(bool requireFiles = true) : requireFiles_(requireFiles) {}

    AudioHandle loadSound(const SoundFile& sound) override { return load(sound, AudioKind::Sound); }
    AudioHandle loadStream(const SoundFile& sound) override { return load(sound, AudioKind::Stream); }
    bool play(AudioHandle sound, int channel, int plays) override;
    void seek(int channel, int ms) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override { return playing(channel).has_value(); }
    void release(AudioHandle sound) override;
    void setMasterVolume(float volume) override;
    float masterVolume() const override { return volume_; }
    void setChannelVolume(int channel, float volume) override;
    float channelVolume(int channel) const override { return channelVolumes_.get(channel); }

    std::optional<ChannelPlay> playing(int channel) const;  // nothing when the channel is idle
    void finish(int channel);                               // the sound on the channel ends by itself
    const std::deque<AudioEvent>& events() const { return events_; }  // oldest first
    std::vector<std::string> log() const;  // events() as readable lines
    size_t loadedCount() const { return loaded_.size(); }
    bool isLoaded(AudioHandle sound) const { return loaded_.count(sound.id) > 0; }
    void clearEvents() { events_.clear(); }

  private:
    struct Loaded {
        std::string path;
        AudioKind kind;
    };
    AudioHandle load(const SoundFile& sound, AudioKind kind);
    void record(AudioEvent e);

    bool requireFiles_;
    std::map<uint32_t, Loaded> loaded_;
    std::array<std::optional<ChannelPlay>, kChannelCount + 1> channels_{};  // index 0 unused
    std::deque<AudioEvent> events_;
    uint32_t nextId_ = 1;
    float volume_ = 1.0f;
    audio_detail::ChannelVolumes channelVolumes_;
};

}  // namespace engine
