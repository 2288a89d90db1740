// The registry maps an id to its loaded audio and its channel. The built-in ids are registered at
// construction from "sounds/<name>.<type>". Every operation is guarded: the audio device never
// throws, and an id that is not registered is simply ignored. A file that fails to load leaves an
// entry whose play does nothing (the device refuses an invalid handle).
#include "utilities/Sounds.h"

#include <algorithm>
#include <cmath>

namespace slots {

namespace {
struct BuiltIn {
    const char* id;
    const char* file;
    Sounds::Kind kind;
    int channel;
};
constexpr BuiltIn kBuiltIns[] = {
    {"reelSpinning", "sounds/reelspinning.", Sounds::Kind::Stream, 1},
    {"freespins", "sounds/freespins.", Sounds::Kind::Music, 2},  // the free spins' own music
    {"drumroll", "sounds/drumroll.", Sounds::Kind::Stream, 3},
    {"payout", "sounds/payout.", Sounds::Kind::Sound, 4},
    {"payoutBig", "sounds/payoutbig.", Sounds::Kind::Sound, 5},
    {"tap", "sounds/tap.", Sounds::Kind::Sound, 6},
    {"wild", "sounds/wild.", Sounds::Kind::Sound, 7},
    {"wildspread", "sounds/wildspread.", Sounds::Kind::Sound, 8},
    {"diamonds", "sounds/diamonds.", Sounds::Kind::Sound, 9},
    {"reelStop", "sounds/reelstop.", Sounds::Kind::Sound, -1},
};
}  // namespace

Sounds::Sounds(engine::AudioDevice& audio, engine::Assets& assets, engine::Random& random, std::string os)
    : audio_(audio), assets_(assets), random_(random), fileType_(os == "ios" ? "mp3" : "ogg") {
    for (const auto& b : kBuiltIns) add(b.id, std::string(b.file) + fileType_, b.channel, b.kind);
}

void Sounds::add(const std::string& id, const std::string& path, int channel, Kind kind) {
    removeSound(id);  // registering again replaces the entry and frees the old audio
    // The device decodes the bytes at load, so they are not kept here.
    const engine::SoundFile file{path, assets_.soundBytes(path)};
    const engine::AudioHandle audio = kind == Kind::Sound ? audio_.loadSound(file) : audio_.loadStream(file);
    entries_[id] = Entry{audio, channel, kind == Kind::Music};
}

void Sounds::addSound(const std::string& id, const std::string& path, int channel) {
    add(id, path, channel, Kind::Sound);
}
void Sounds::addStream(const std::string& id, const std::string& path, int channel) {
    add(id, path, channel, Kind::Stream);
}
void Sounds::addMusic(const std::string& id, const std::string& path, int channel) {
    add(id, path, channel, Kind::Music);
}

void Sounds::setVolumes(float music, float effects) {
    music_ = std::isfinite(music) ? std::clamp(music, 0.0f, 1.0f) : 1.0f;
    effects_ = std::isfinite(effects) ? std::clamp(effects, 0.0f, 1.0f) : 1.0f;
    for (int c = 1; c <= engine::AudioDevice::kChannelCount; ++c) {
        const float want = levelFor(musicOn_[c]);
        if (audio_.channelVolume(c) != want) audio_.setChannelVolume(c, want);
    }
}

void Sounds::removeSound(const std::string& id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (it->second.channel > 0) audio_.stop(it->second.channel);
    if (it->second.audio.valid()) audio_.release(it->second.audio);
    entries_.erase(it);
}

void Sounds::stopSound(const std::string& id) {
    auto it = entries_.find(id);
    if (it != entries_.end() && it->second.channel > 0) audio_.stop(it->second.channel);
}

void Sounds::stopSound(int all) {
    if (all == -1)
        for (int c = 1; c <= engine::AudioDevice::kChannelCount; ++c) audio_.stop(c);
}

void Sounds::playSound(const std::string& id, int plays, int offsetMs) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    const int channel =
        it->second.channel == -1 ? static_cast<int>(random_.uniformInt(20, 32)) : it->second.channel;
    // The channel takes the level of what plays on it; set only when it changes, so a game at full
    // volume never asks.
    const float want = levelFor(it->second.music);
    if (audio_.channelVolume(channel) != want) audio_.setChannelVolume(channel, want);
    if (engine::AudioDevice::validChannel(channel)) musicOn_[channel] = it->second.music;
    // The device counts passes the way the game does: 1 plays once, 0 loops until stopped.
    if (!audio_.play(it->second.audio, channel, plays)) return;
    if (offsetMs > 0) audio_.seek(channel, offsetMs);
}

int Sounds::channelOf(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.channel;
}

}  // namespace slots
