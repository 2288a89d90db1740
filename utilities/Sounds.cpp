// The registry maps an id to its loaded audio and its channel. The built-in ids are registered at
// construction from "sounds/<name>.<type>". Every operation is guarded: the audio device never
// throws, and an id that is not registered is simply ignored. A file that fails to load leaves an
// entry whose play does nothing (the device refuses an invalid handle).
#include "utilities/Sounds.h"

namespace slots {

namespace {
struct BuiltIn {
    const char* id;
    const char* file;
    bool stream;
    int channel;
};
constexpr BuiltIn kBuiltIns[] = {
    {"reelSpinning", "sounds/reelspinning.", true, 1},
    {"freespins", "sounds/freespins.", true, 2},
    {"drumroll", "sounds/drumroll.", true, 3},
    {"payout", "sounds/payout.", false, 4},
    {"payoutBig", "sounds/payoutbig.", false, 5},
    {"tap", "sounds/tap.", false, 6},
    {"wild", "sounds/wild.", false, 7},
    {"wildspread", "sounds/wildspread.", false, 8},
    {"diamonds", "sounds/diamonds.", false, 9},
    {"reelStop", "sounds/reelstop.", false, -1},
};
}  // namespace

Sounds::Sounds(engine::AudioDevice& audio, engine::Assets& assets, engine::Random& random, std::string os)
    : audio_(audio), assets_(assets), random_(random), fileType_(os == "ios" ? "mp3" : "ogg") {
    for (const auto& b : kBuiltIns) add(b.id, std::string(b.file) + fileType_, b.channel, b.stream);
}

void Sounds::add(const std::string& id, const std::string& path, int channel, bool stream) {
    removeSound(id);  // registering again replaces the entry and frees the old audio
    // The device decodes the bytes at load, so they are not kept here.
    const engine::SoundFile file{path, assets_.soundBytes(path)};
    entries_[id] = Entry{stream ? audio_.loadStream(file) : audio_.loadSound(file), channel};
}

void Sounds::addSound(const std::string& id, const std::string& path, int channel) {
    add(id, path, channel, false);
}
void Sounds::addStream(const std::string& id, const std::string& path, int channel) {
    add(id, path, channel, true);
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
    // The device counts passes the way the game does: 1 plays once, 0 loops until stopped.
    if (!audio_.play(it->second.audio, channel, plays)) return;
    if (offsetMs > 0) audio_.seek(channel, offsetMs);
}

int Sounds::channelOf(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.channel;
}

}  // namespace slots
