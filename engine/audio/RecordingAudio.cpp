// The recording device holds the live handles (id -> path and kind), one optional ChannelPlay per
// channel 1..64 and the event list, appended to at its end and trimmed at its head. Invariant: a channel only ever plays a live handle;
// releasing a handle empties every channel that played it, as SDL_mixer does when a chunk is freed.
#include "engine/audio/RecordingAudio.h"

#include <sstream>

#include "engine/audio/Volume.h"

namespace engine {

namespace {
const char* kindName(AudioKind k) {
    return k == AudioKind::Stream ? "stream" : "sound";
}

// Fields not set here keep their defaults; callers fill in those their type uses before recording.
AudioEvent event(AudioEvent::Type type, int channel = 0) {
    AudioEvent e;
    e.type = type;
    e.channel = channel;
    return e;
}
}  // namespace

// Prints only the fields its event type fills. Volumes use the stream's default float format, so
// 1.0f reads as "1" and 0.25f as "0.25".
std::string AudioEvent::describe() const {
    std::ostringstream out;
    switch (type) {
        case Type::Load:
            out << "load " << kindName(kind) << " " << path;
            break;
        case Type::LoadFailed:
            out << "load-failed " << kindName(kind) << " " << path;
            break;
        case Type::Play:
            out << "play " << channel << " " << path << " plays=" << plays << " volume=" << volume;
            break;
        case Type::Seek:
            out << "seek " << channel << " " << ms;
            break;
        case Type::Stop:
            out << "stop " << channel;
            break;
        case Type::StopAll:
            out << "stop-all";
            break;
        case Type::Release:
            out << "release " << path;
            break;
        case Type::Volume:
            out << "volume " << volume;
            break;
        case Type::ChannelVolume:
            out << "channel-volume " << channel << " " << volume;
            break;
    }
    return out.str();
}

// The event starts as LoadFailed and is turned into a Load once a handle exists. A failed load
// uses up no id, and with requireFiles_ off an unreadable file still gets a live handle.
AudioHandle RecordingAudio::load(const SoundFile& sound, AudioKind kind) {
    const std::string& path = sound.path;
    AudioEvent e = event(AudioEvent::Type::LoadFailed);
    e.path = path;
    e.kind = kind;
    if (requireFiles_ && !sound.readable()) {
        record(e);
        return {};
    }
    AudioHandle h{nextId_++};
    loaded_[h.id] = Loaded{path, kind};
    e.type = AudioEvent::Type::Load;
    e.handle = h;
    record(e);
    return h;
}

void RecordingAudio::record(AudioEvent e) {
    events_.push_back(std::move(e));
    // Each call adds one event, so dropping one is enough to hold the limit: the 20001st pushes
    // out the oldest.
    if (events_.size() > kMaxEvents) events_.pop_front();
}

// A refused play returns before anything is recorded, so the log holds accepted plays only.
bool RecordingAudio::play(AudioHandle sound, int channel, int plays) {
    auto it = loaded_.find(sound.id);
    if (!validChannel(channel) || it == loaded_.end()) return false;
    // Zero and below all mean endless, so they are logged alike: plays = -1 reads "plays=0".
    if (plays < 0) plays = 0;
    const float volume = volume_ * channelVolumes_.get(channel);
    // Replaces whatever the channel was playing without recording a stop. With master 0.5 and
    // channel volume 0.5 the stored volume is 0.25.
    channels_[channel] = ChannelPlay{sound, it->second.path, plays, volume, 0};
    AudioEvent e = event(AudioEvent::Type::Play, channel);
    e.handle = sound;
    e.path = it->second.path;
    e.plays = plays;
    e.volume = volume;
    record(e);
    return true;
}

void RecordingAudio::seek(int channel, int ms) {
    if (!validChannel(channel)) return;
    AudioEvent e = event(AudioEvent::Type::Seek, channel);
    e.ms = ms;
    record(e);
    // The event keeps ms as passed, while the position is floored at 0: seek(4, -50) logs "seek 4
    // -50" and leaves positionMs at 0. On an idle channel only the event remains.
    if (channels_[channel]) channels_[channel]->positionMs = ms < 0 ? 0 : ms;
}

void RecordingAudio::stop(int channel) {
    if (!validChannel(channel)) return;
    record(event(AudioEvent::Type::Stop, channel));
    channels_[channel].reset();
}

void RecordingAudio::stopAll() {
    record(event(AudioEvent::Type::StopAll));
    for (auto& c : channels_) c.reset();
}

void RecordingAudio::release(AudioHandle sound) {
    auto it = loaded_.find(sound.id);
    // An unknown or already released handle leaves no event.
    if (it == loaded_.end()) return;
    AudioEvent e = event(AudioEvent::Type::Release);
    e.handle = sound;
    e.path = it->second.path;
    record(e);
    // Channels are emptied before the handle is erased, which keeps every busy channel on a live
    // handle.
    for (auto& c : channels_) {
        if (c && c->handle == sound) c.reset();
    }
    loaded_.erase(it);
}

void RecordingAudio::setChannelVolume(int channel, float volume) {
    if (!channelVolumes_.set(channel, volume)) return;
    AudioEvent e = event(AudioEvent::Type::ChannelVolume, channel);
    // Read back after the set, so the event carries the clamped value in effect, not the one
    // passed in.
    e.volume = channelVolumes_.get(channel);
    record(e);
    if (channels_[channel]) channels_[channel]->volume = volume_ * e.volume;
}

void RecordingAudio::setMasterVolume(float volume) {
    volume_ = audio_detail::clampVolume(volume);
    AudioEvent e = event(AudioEvent::Type::Volume);
    e.volume = volume_;
    record(e);
}

std::optional<ChannelPlay> RecordingAudio::playing(int channel) const {
    if (!validChannel(channel)) return std::nullopt;
    return channels_[channel];
}

// Leaves no event, because the sound ending is not a call made to the device.
void RecordingAudio::finish(int channel) {
    if (validChannel(channel)) channels_[channel].reset();
}

std::vector<std::string> RecordingAudio::log() const {
    std::vector<std::string> lines;
    lines.reserve(events_.size());
    for (const auto& e : events_) lines.push_back(e.describe());
    return lines;
}

}  // namespace engine
