// Layout: `samples` maps live handle ids to a decoded Mix_Chunk (no chunk in silent mode). Each of
// the 64 channels (SDL channel = our channel - 1) remembers the handle it plays, the passes it was
// asked for and, after a seek, a "tail" chunk that views the sample's buffer from the sought offset.
// Invariants: a tail never outlives its sample (release halts and frees tails first); a channel's
// state is cleared whenever we halt it, so a stopped channel is never continued by update().
// Finished-channel callbacks run on the audio thread, so continuation after a tail is polled from
// update() on the event thread instead.
#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Volume.h"
#include "engine/platform/StderrCapture.h"

namespace engine {

namespace {
struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

int sdlLoops(int plays) {
    return plays <= 0 ? -1 : plays - 1;
}
}  // namespace

struct SdlMixerAudio::Impl {
    struct Sample {
        ChunkPtr chunk;  // null in silent mode
    };
    struct Channel {
        uint32_t handle = 0;
        int plays = 1;
        ChunkPtr tail;  // set after a seek while the sought pass plays
        bool silentBusy = false;
    };

    Options options;
    Mode mode = Mode::Unopened;
    bool subsystemUp = false;
    int bytesPerMs = 0;  // of the mixer's output format, whole frames
    int frameBytes = 0;
    float volume = 1.0f;
    audio_detail::ChannelVolumes channelVolumes;
    std::map<uint32_t, Sample> samples;
    std::array<Channel, kChannelCount + 1> channels;  // index 0 unused
    uint32_t nextId = 1;

    bool tryOpen(const char* driver) {
        if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!ok) return false;
        if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, 2, options.chunkSize) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        subsystemUp = true;
        return true;
    }

    void open() {
        if (mode != Mode::Unopened) return;
        {
            // Without a device ALSA alone writes eight lines of complaint; they go to the log.
            StderrCapture quiet;
            if (tryOpen(nullptr))
                mode = Mode::Device;
            else if (options.allowDummyDriver && tryOpen("dummy"))
                mode = Mode::DummyDriver;
            else
                mode = Mode::Silent;
            const std::vector<std::string> said = quiet.finish();
            if (options.log)
                for (const std::string& line : said) options.log("audio: " + line);
        }
        if (mode != Mode::Device && options.notice) options.notice(kNoSoundDevice);
        if (mode == Mode::Silent) return;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        Mix_AllocateChannels(kChannelCount);
        int freq = 0, chans = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &chans);
        frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * chans;
        bytesPerMs = freq * frameBytes / 1000;
        applyVolume();
    }

    bool silent() const { return mode == Mode::Silent; }
    void applyVolume(int channel) {
        if (!silent())
            Mix_Volume(channel - 1,
                       static_cast<int>(std::lround(volume * channelVolumes.get(channel) * MIX_MAX_VOLUME)));
    }
    void applyVolume() {
        for (int ch = 1; ch <= kChannelCount; ++ch) applyVolume(ch);
    }

    void halt(int channel) {
        if (!silent()) Mix_HaltChannel(channel - 1);
        channels[channel] = Channel{};
    }

    AudioHandle load(const SoundFile& sound) {
        if (!sound.readable()) return {};
        open();
        Sample s;
        if (!silent()) {
            // Decoded whole into the chunk, so the bytes are not needed once this returns.
            const std::string& bytes = *sound.bytes;
            s.chunk.reset(
                Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
            if (!s.chunk) return {};
        }
        AudioHandle h{nextId++};
        samples.emplace(h.id, std::move(s));
        return h;
    }

    // Starts the whole sample on the channel; the channel must already be halted.
    bool start(int channel, uint32_t id, int plays) {
        Channel& c = channels[channel];
        c.handle = id;
        c.plays = plays;
        if (silent()) {
            c.silentBusy = true;
            return true;
        }
        if (Mix_PlayChannel(channel - 1, samples[id].chunk.get(), sdlLoops(plays)) < 0) {
            c = Channel{};
            return false;
        }
        return true;
    }
};

SdlMixerAudio::SdlMixerAudio() : SdlMixerAudio(Options{}) {}
SdlMixerAudio::SdlMixerAudio(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (impl_->subsystemUp) {
        Mix_HaltChannel(-1);
        for (auto& c : impl_->channels) c.tail.reset();
        impl_->samples.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioHandle SdlMixerAudio::loadSound(const SoundFile& sound) {
    return impl_->load(sound);
}
AudioHandle SdlMixerAudio::loadStream(const SoundFile& sound) {
    return impl_->load(sound);
}

bool SdlMixerAudio::play(AudioHandle sound, int channel, int plays) {
    if (!validChannel(channel) || !impl_->samples.count(sound.id)) return false;
    impl_->halt(channel);
    return impl_->start(channel, sound.id, plays);
}

void SdlMixerAudio::seek(int channel, int ms) {
    if (!validChannel(channel) || !isPlaying(channel)) return;
    auto& c = impl_->channels[channel];
    if (impl_->silent()) return;
    const uint32_t id = c.handle;
    const int plays = c.plays;
    Mix_Chunk* whole = impl_->samples[id].chunk.get();
    impl_->halt(channel);
    long offset = static_cast<long>(std::max(0, ms)) * impl_->bytesPerMs;
    offset -= offset % std::max(1, impl_->frameBytes);
    if (offset <= 0 || offset >= static_cast<long>(whole->alen)) {
        // Past the end the sought pass is empty; what remains is the passes after it.
        if (offset <= 0 || plays != 1) impl_->start(channel, id, offset <= 0 ? plays : plays - 1);
        return;
    }
    ChunkPtr tail(Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - static_cast<Uint32>(offset)));
    if (!tail) return;
    if (Mix_PlayChannel(channel - 1, tail.get(), 0) < 0) return;
    auto& fresh = impl_->channels[channel];
    fresh.handle = id;
    fresh.plays = plays;
    fresh.tail = std::move(tail);
}

void SdlMixerAudio::stop(int channel) {
    if (validChannel(channel)) impl_->halt(channel);
}

void SdlMixerAudio::stopAll() {
    for (int ch = 1; ch <= kChannelCount; ++ch) impl_->halt(ch);
}

bool SdlMixerAudio::isPlaying(int channel) const {
    if (!validChannel(channel)) return false;
    const auto& c = impl_->channels[channel];
    if (impl_->mode == Mode::Unopened) return false;
    if (impl_->silent()) return c.silentBusy;
    if (c.tail && c.plays != 1) return true;  // continues with its full passes on update()
    return c.handle != 0 && Mix_Playing(channel - 1) != 0;
}

void SdlMixerAudio::release(AudioHandle sound) {
    if (!impl_->samples.count(sound.id)) return;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (impl_->channels[ch].handle == sound.id) impl_->halt(ch);
    }
    impl_->samples.erase(sound.id);
}

void SdlMixerAudio::setMasterVolume(float volume) {
    impl_->volume = audio_detail::clampVolume(volume);
    if (impl_->mode != Mode::Unopened) impl_->applyVolume();
}

float SdlMixerAudio::masterVolume() const {
    return impl_->volume;
}

void SdlMixerAudio::setChannelVolume(int channel, float volume) {
    if (impl_->channelVolumes.set(channel, volume) && impl_->mode != Mode::Unopened) impl_->applyVolume(channel);
}

float SdlMixerAudio::channelVolume(int channel) const {
    return impl_->channelVolumes.get(channel);
}

void SdlMixerAudio::update() {
    if (impl_->mode == Mode::Unopened || impl_->silent()) return;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        auto& c = impl_->channels[ch];
        if (!c.tail || Mix_Playing(ch - 1)) continue;
        const uint32_t id = c.handle;
        const int plays = c.plays;
        impl_->halt(ch);
        if (plays != 1) impl_->start(ch, id, plays <= 0 ? 0 : plays - 1);
    }
}

SdlMixerAudio::Mode SdlMixerAudio::mode() const {
    return impl_->mode;
}

}  // namespace engine
