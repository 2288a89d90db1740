/*
 * Drives the SDL mixer device through real files and real time, checking what it reports rather
 * than what is heard. Each test gets a fresh scratch folder holding a generated WAV, while the Ogg
 * tone comes from the fixtures. The device opens on its first load, not when constructed, so
 * driver choice, options and early volume must be set before that. Handles from the loads then go
 * to numbered channels, and tests waiting for a sound to end keep calling update() until it does.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlMixerAudio.h"
#include "tests/audio/SoundFiles.h"

namespace {

using engine::SdlMixerAudio;
namespace fs = std::filesystem;

const std::string kTone = std::string(SLOTS_FIXTURES_DIR) + "/audio/tone.ogg";  // 0.3 s

// A 16-bit mono PCM WAV of a sine tone, written the way any editor would write it.
void writeWav(const fs::path& path, int ms) {
    // For 200 ms this gives 4410 samples and 8820 bytes. The product is 32-bit unsigned, so ms
    // must be non-negative and below about 194 000 or it wraps.
    const uint32_t rate = 22050, samples = rate * ms / 1000, dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, so 200 ms gives 8856.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // A step of 0.125 radians at 22050 samples a second is about 439 Hz. Going through int16_t
    // first keeps negative samples defined; a negative double cast straight to unsigned is not.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(int16_t(8000 * std::sin(i * 0.125))));
}

class SdlMixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set again before every test, which also undoes the driver name that the fallback tests
        // leave in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side out of each other's folders.
        dir_ = fs::temp_directory_path() / ("sdl-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        wav_ = (dir_ / "beep.wav").string();
        writeWav(wav_, 200);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Waits, pumping the device as the frame loop would, until `done` or a generous limit.
    template <typename F>
    bool pumpUntil(SdlMixerAudio& audio, F done) {
        // 300 rounds of 10 ms allow at least 3 s, ten times the longest fixture. A condition that
        // already holds returns without pumping.
        for (int i = 0; i < 300 && !done(); ++i) {
            audio.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    fs::path dir_;
    std::string wav_;
};

TEST_F(SdlMixerAudioTest, LoadsOggAndWavAndPlaysOnChannels) {
    SdlMixerAudio audio;
    EXPECT_EQ(audio.mode(), SdlMixerAudio::Mode::Unopened);
    auto tone = audio.loadStream(audiotest::soundAt(kTone));
    auto beep = audio.loadSound(audiotest::soundAt(wav_));
    ASSERT_TRUE(tone.valid());
    ASSERT_TRUE(beep.valid());
    EXPECT_NE(audio.mode(), SdlMixerAudio::Mode::Silent);  // the dummy driver really mixes

    // The last argument counts passes: 1 plays once, 0 loops until stopped.
    ASSERT_TRUE(audio.play(beep, 6, 1));
    ASSERT_TRUE(audio.play(tone, 1, 0));
    EXPECT_TRUE(audio.isPlaying(6));
    // The single play ends by itself; the endless loop outlives several passes of its sound.
    EXPECT_TRUE(pumpUntil(audio, [&] { return !audio.isPlaying(6); }));
    // 700 ms is two whole passes of the 300 ms tone and part of a third.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(audio.isPlaying(1));
    audio.stop(1);
    EXPECT_FALSE(audio.isPlaying(1));
}

TEST_F(SdlMixerAudioTest, BadFilesGiveInvalidHandlesNotCrashes) {
    std::ofstream(dir_ / "junk.ogg") << "this is not a sound at all";
    SdlMixerAudio audio;
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt((dir_ / "missing.ogg").string())).valid());
    EXPECT_FALSE(audio.loadStream(audiotest::soundAt((dir_ / "junk.ogg").string())).valid());
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt("")).valid());
    EXPECT_FALSE(audio.play(engine::AudioHandle{42}, 1, 1));
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    // Channels run from 1 to 64, so 0 and 65 are the nearest refused numbers on either side.
    EXPECT_FALSE(audio.play(tone, 0, 1));
    EXPECT_FALSE(audio.play(tone, 65, 1));
}

TEST_F(SdlMixerAudioTest, StopAllReleaseAndReplace) {
    SdlMixerAudio audio;
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    auto beep = audio.loadSound(audiotest::soundAt(wav_));
    for (int ch : {1, 20, 64}) ASSERT_TRUE(audio.play(tone, ch, 0));
    audio.stopAll();
    for (int ch : {1, 20, 64}) EXPECT_FALSE(audio.isPlaying(ch));

    audio.play(tone, 2, 0);
    audio.play(beep, 3, 0);
    // Releasing a sound silences the channel playing it and leaves the other sound's channel
    // alone; its handle is refused from then on.
    audio.release(tone);
    EXPECT_FALSE(audio.isPlaying(2));
    EXPECT_TRUE(audio.isPlaying(3));
    EXPECT_FALSE(audio.play(tone, 2, 1));

    audio.play(beep, 3, 1);  // replaces the loop on the busy channel with one pass
    EXPECT_TRUE(pumpUntil(audio, [&] { return !audio.isPlaying(3); }));
}

TEST_F(SdlMixerAudioTest, SeekThenKeepLooping) {
    SdlMixerAudio audio;
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    ASSERT_TRUE(audio.play(tone, 4, 0));
    audio.seek(4, 250);  // near the end of the 300 ms tone
    EXPECT_TRUE(audio.isPlaying(4));
    // Only 50 ms remain after the seek, so 200 ms reaches well into the next pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    audio.update();  // the short tail is over; the loop carries on from the start
    EXPECT_TRUE(audio.isPlaying(4));

    ASSERT_TRUE(audio.play(tone, 5, 1));
    audio.seek(5, 10000);  // past the end of a single pass: nothing is left to play
    EXPECT_FALSE(audio.isPlaying(5));
}

TEST_F(SdlMixerAudioTest, VolumeAppliesBeforeAndAfterOpening) {
    SdlMixerAudio audio;
    audio.setMasterVolume(0.0f);
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f);
    EXPECT_TRUE(audio.play(tone, 1, 1));  // muted still plays, as on the phone
    // Values above full volume are clamped to 1.
    audio.setMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
}

TEST_F(SdlMixerAudioTest, NoOutputDeviceFallsBackToTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlMixerAudio audio;
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    EXPECT_EQ(audio.mode(), SdlMixerAudio::Mode::DummyDriver);
    ASSERT_TRUE(audio.play(tone, 9, 1));
    EXPECT_TRUE(pumpUntil(audio, [&] { return !audio.isPlaying(9); }));
}

TEST_F(SdlMixerAudioTest, NoAudioAtAllDegradesToSilentBookkeeping) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlMixerAudio::Options options;
    options.allowDummyDriver = false;
    std::vector<std::string> told;
    // The callback holds a reference to `told`, which is declared before the device and so
    // outlives it.
    options.notice = [&told](const std::string& line) { told.push_back(line); };
    SdlMixerAudio audio(options);
    auto tone = audio.loadStream(audiotest::soundAt(kTone));
    EXPECT_EQ(audio.mode(), SdlMixerAudio::Mode::Silent);
    // A second load, to show that the notice is not repeated.
    audio.loadSound(audiotest::soundAt(kTone));
    EXPECT_EQ(told, std::vector<std::string>{SdlMixerAudio::kNoSoundDevice});  // once, when it opened
    ASSERT_TRUE(tone.valid());
    // Even without sound, a file that cannot be read still gives an invalid handle.
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt((dir_ / "missing.ogg").string())).valid());
    EXPECT_TRUE(audio.play(tone, 7, 0));
    EXPECT_TRUE(audio.isPlaying(7));
    audio.seek(7, 100);
    audio.stop(7);
    EXPECT_FALSE(audio.isPlaying(7));
}

}  // namespace
