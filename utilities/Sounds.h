#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"

namespace slots {

// `sounds`: every sound effect and music loop of the game, registered under short ids, each on a
// channel (1..32, or -1: any of 20..32, drawn anew at each play). The game plays, stops and removes
// sounds by id only; unknown ids and audio failures do nothing.
class Sounds {
  public:
    // Decoded whole; streamed (long or looping); streamed and governed by the music volume.
    enum class Kind { Sound, Stream, Music };

    // `os` is the app-wide platform text: "ios" picks mp3 files, anything else ogg. Sound files are
    // read through `assets` (paths relative to the resources). The built-in sounds are registered at once.
    Sounds(engine::AudioDevice& audio, engine::Assets& assets, engine::Random& random, std::string os);

    const std::string& fileType() const { return fileType_; }  // "mp3" or "ogg"
    void setMachinePath(const std::string& soundFolder) {
        machinePath_ = soundFolder;
    }  // nothing loads from it
    const std::string& machinePath() const { return machinePath_; }

    void addSound(const std::string& id, const std::string& path, int channel);  // loaded whole
    void addStream(const std::string& id, const std::string& path,
                   int channel);  // for long or looping sounds
    // A stream that is music (a minigame's background, the free spins' tune): the music volume
    // governs it, the effects volume everything else.
    void addMusic(const std::string& id, const std::string& path, int channel);
    void removeSound(const std::string& id);
    void stopSound(const std::string& id);
    void stopSound(int all);  // -1 stops every channel 1..64
    // plays = 1 plays once, 0 loops until stopped; offsetMs > 0 seeks there after starting.
    void playSound(const std::string& id, int plays, int offsetMs = 0);
    void mute() { audio_.setMasterVolume(0); }
    void unMute() { audio_.setMasterVolume(1); }
    // The player's two levels, 0..1 (the mute still silences both). What plays now follows at once.
    void setVolumes(float music, float effects);
    float musicVolume() const { return music_; }
    float effectsVolume() const { return effects_; }

    bool has(const std::string& id) const { return entries_.count(id) > 0; }
    int channelOf(const std::string& id) const;  // 0 when unknown

  private:
    struct Entry {
        engine::AudioHandle audio;
        int channel;
        bool music;
    };
    void add(const std::string& id, const std::string& path, int channel, Kind kind);
    float levelFor(bool music) const { return music ? music_ : effects_; }

    engine::AudioDevice& audio_;
    engine::Assets& assets_;
    engine::Random& random_;
    std::string fileType_;
    std::string machinePath_;
    std::map<std::string, Entry> entries_;
    float music_ = 1, effects_ = 1;
    std::array<bool, engine::AudioDevice::kChannelCount + 1> musicOn_{};  // what each channel last played
};

}  // namespace slots
