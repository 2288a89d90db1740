#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The desktop audio device on SDL2_mixer. The device opens lazily, on the first load or play. When
// no real output can be opened (a build machine, a muted container) it falls back to SDL's "dummy"
// driver, which mixes in real time with no sound, and failing that to silent bookkeeping: calls
// still succeed and channels still report playing, so the game behaves the same everywhere.
//
// SDL_mixer has a single music slot while the game plays several long sounds at once on channels
// 1-3, so streams are decoded whole like sounds and share the 64 mixing channels.
class SdlMixerAudio final : public AudioDevice {
  public:
    enum class Mode { Unopened, Device, DummyDriver, Silent };
    struct Options {
        int frequency = 44100;
        int chunkSize = 1024;          // frames per mixing callback
        bool allowDummyDriver = true;  // try SDL's dummy driver before going silent
        // What the sound libraries write to standard error while the device opens goes here instead,
        // a line at a time; and when no real device opens, the one line a player is told, once:
        // kNoSoundDevice. Either may be left empty (dropped).
        std::function<void(const std::string&)> log;
        std::function<void(const std::string&)> notice;
    };
    static constexpr const char* kNoSoundDevice = "no sound device: playing silently";

    SdlMixerAudio();
    explicit SdlMixerAudio(Options options);
    ~SdlMixerAudio() override;

    AudioHandle loadSound(const SoundFile& sound) override;  // decoded from the bytes, which may go after
    AudioHandle loadStream(const SoundFile& sound) override;
    bool play(AudioHandle sound, int channel, int plays) override;
    // Restarts the channel's sound at `ms`; the passes still to come count from the original play.
    void seek(int channel, int ms) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override;
    void release(AudioHandle sound) override;
    void setMasterVolume(float volume) override;
    float masterVolume() const override;
    void setChannelVolume(int channel, float volume) override;
    float channelVolume(int channel) const override;
    void update() override;  // continues a sought sound with its full passes

    Mode mode() const;  // how the device opened; Unopened until the first load or play

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
