#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Names one loaded sound or stream. Ids are never reused, so a released handle stays dead.
struct AudioHandle {
    uint32_t id = 0;
    bool valid() const { return id != 0; }
    bool operator==(const AudioHandle&) const = default;
};

// A sound file as the assets service hands it over: its path as the game names it (for logs) and
// its bytes, null when the file could not be read. Devices decode the bytes, never the disk.
struct SoundFile {
    std::string path;
    std::shared_ptr<const std::string> bytes;
    bool readable() const { return bytes && !bytes->empty(); }
};

// Sounds and streams played on numbered channels, as the phone's audio layer offers them.
//
// Channels are numbered 1..kChannelCount; any other number is ignored. `plays` counts whole passes
// through the sound: 1 plays it once, n plays it n times, 0 (or less) loops until it is stopped.
// The sound manager hands its own "number of plays" straight through. Playing on a busy channel
// stops what was there and starts the new sound. Every call is safe with an invalid handle or a
// channel out of range: it does nothing and reports failure where it returns a value.
class AudioDevice {
  public:
    static constexpr int kChannelCount = 64;

    virtual ~AudioDevice() = default;
    virtual AudioHandle loadSound(const SoundFile& sound) = 0;   // decoded whole; invalid on failure
    virtual AudioHandle loadStream(const SoundFile& sound) = 0;  // meant for long music; invalid on failure
    virtual bool play(AudioHandle sound, int channel, int plays) = 0;  // false when nothing started
    virtual void seek(int channel, int ms) = 0;                        // moves what plays on the channel
    virtual void stop(int channel) = 0;
    virtual void stopAll() = 0;
    virtual bool isPlaying(int channel) const = 0;
    virtual void release(AudioHandle sound) = 0;     // stops its channels and frees it
    virtual void setMasterVolume(float volume) = 0;  // clamped to 0..1, applies to every channel
    virtual float masterVolume() const = 0;
    // A channel's own volume (clamped to 0..1, 1 at first), times the master volume: it holds for
    // what plays there now and later, so music and effects can each keep a level of their own.
    virtual void setChannelVolume(int channel, float volume) = 0;
    virtual float channelVolume(int channel) const = 0;
    virtual void update() {}  // pumped once per frame on the event thread

    static bool validChannel(int channel) { return channel >= 1 && channel <= kChannelCount; }
};

}  // namespace engine
