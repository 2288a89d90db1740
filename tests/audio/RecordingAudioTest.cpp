#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/NullAudio.h"
#include "engine/audio/RecordingAudio.h"
#include "tests/audio/SoundFiles.h"

namespace {

using engine::AudioEvent;
using engine::RecordingAudio;

// The log assertions build their expected lines from this same string, so the path given at load
// must come back unchanged.
const std::string kTone = std::string(SLOTS_FIXTURES_DIR) + "/audio/tone.ogg";

TEST(RecordingAudio, RemembersWhatPlaysWhereWithPlaysAndVolume) {
    RecordingAudio audio;
    auto spin = audio.loadStream(audiotest::soundAt(kTone));
    auto tap = audio.loadSound(audiotest::soundAt(kTone));
    ASSERT_TRUE(spin.valid());
    ASSERT_TRUE(tap.valid());
    // One file loaded as a stream and as a sound gives two separate handles.
    EXPECT_NE(spin, tap);

    EXPECT_TRUE(audio.play(spin, 1, 0));
    // Set between the two plays on purpose: channel 1 started earlier and still reports 1.0 below,
    // while channel 6 reports 0.5, so a record holds the volume in force when its play began.
    audio.setMasterVolume(0.5f);
    EXPECT_TRUE(audio.play(tap, 6, 1));

    auto one = audio.playing(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->handle, spin);
    EXPECT_EQ(one->plays, 0);
    EXPECT_FLOAT_EQ(one->volume, 1.0f);
    auto six = audio.playing(6);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->plays, 1);
    EXPECT_FLOAT_EQ(six->volume, 0.5f);
    EXPECT_FALSE(audio.isPlaying(2));

    // A finite sound frees its channel when it ends by itself; the loop keeps going.
    audio.finish(6);
    EXPECT_FALSE(audio.isPlaying(6));
    EXPECT_TRUE(audio.isPlaying(1));

    audio.stop(1);
    EXPECT_FALSE(audio.isPlaying(1));
    // The whole log is compared, so the order counts, and finish(6) must add no line of its own,
    // unlike stop(1).
    EXPECT_EQ(audio.log(), (std::vector<std::string>{"load stream " + kTone, "load sound " + kTone,
                                                     "play 1 " + kTone + " plays=0 volume=1", "volume 0.5",
                                                     "play 6 " + kTone + " plays=1 volume=0.5", "stop 1"}));
}

TEST(RecordingAudio, BadFilesHandlesAndChannelsDoNothing) {
    auto dir = std::filesystem::temp_directory_path() / ("rec-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Opening and closing at once leaves a file of zero bytes.
    std::ofstream(dir / "empty.ogg").close();

    RecordingAudio audio;
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt((dir / "missing.ogg").string())).valid());
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt((dir / "empty.ogg").string())).valid());
    EXPECT_FALSE(audio.loadStream(audiotest::soundAt(dir.string())).valid());  // a folder is not a sound
    EXPECT_EQ(audio.events().front().type, AudioEvent::Type::LoadFailed);

    auto h = audio.loadSound(audiotest::soundAt(kTone));
    // Channels count from 1, so 0 and 65 test the edges, while -1 and 1000 lie well outside.
    for (int channel : {0, -1, 65, 1000}) {
        EXPECT_FALSE(audio.play(h, channel, 1)) << channel;
        audio.stop(channel);
        audio.seek(channel, 10);
        EXPECT_FALSE(audio.isPlaying(channel));
    }
    EXPECT_FALSE(audio.play(engine::AudioHandle{}, 3, 1));
    EXPECT_FALSE(audio.play(engine::AudioHandle{999}, 3, 1));
    audio.release(engine::AudioHandle{999});
    // Only the tone counts: three failed loads and the release of an unknown handle leave the
    // total at 1.
    EXPECT_EQ(audio.loadedCount(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(RecordingAudio, ReplacingStoppingAndReleasing) {
    RecordingAudio audio;
    auto a = audio.loadSound(audiotest::soundAt(kTone));
    // A second load of the same file, so that releasing one handle can be told apart from
    // releasing the other.
    auto b = audio.loadSound(audiotest::soundAt(kTone));
    audio.play(a, 20, 1);
    audio.play(b, 20, 3);  // a busy channel takes the new sound
    EXPECT_EQ(audio.playing(20)->handle, b);
    audio.seek(20, 250);
    EXPECT_EQ(audio.playing(20)->positionMs, 250);

    audio.play(a, 1, 0);
    audio.play(a, 64, 0);
    audio.release(a);  // frees it and silences every channel it was on
    EXPECT_FALSE(audio.isPlaying(1));
    EXPECT_FALSE(audio.isPlaying(64));
    EXPECT_TRUE(audio.isPlaying(20));
    EXPECT_FALSE(audio.play(a, 1, 1));  // a released handle stays dead
    EXPECT_FALSE(audio.isLoaded(a));

    audio.stopAll();
    for (int ch = 1; ch <= engine::AudioDevice::kChannelCount; ++ch) EXPECT_FALSE(audio.isPlaying(ch));
}

TEST(RecordingAudio, MasterVolumeIsClamped) {
    struct Case {
        float in, out;
    };
    // NaN needs its own case because every ordered comparison with it is false, so a plain min and
    // max check could let it through.
    for (Case c : {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{0.25f, 0.25f}, Case{-3.0f, 0.0f},
                   Case{7.0f, 1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        RecordingAudio audio;
        audio.setMasterVolume(c.in);
        EXPECT_FLOAT_EQ(audio.masterVolume(), c.out) << c.in;
    }
}

TEST(NullAudio, AcceptsWhatARealDeviceWouldAndNeverSounds) {
    engine::NullAudio audio;
    EXPECT_FALSE(audio.loadSound(audiotest::soundAt("/no/such/file.ogg")).valid());
    auto h = audio.loadStream(audiotest::soundAt(kTone));
    ASSERT_TRUE(h.valid());
    EXPECT_TRUE(audio.play(h, 1, 0));
    EXPECT_FALSE(audio.play(h, 65, 0));
    EXPECT_FALSE(audio.isPlaying(1));
    audio.release(h);
    EXPECT_FALSE(audio.play(h, 1, 0));
}

// A long driven run keeps the latest calls; what plays where is still known whatever was dropped.
TEST(RecordingAudio, ALongRunKeepsTheLatestCalls) {
    RecordingAudio audio;
    auto tone = audio.loadSound(audiotest::soundAt(kTone));
    ASSERT_TRUE(tone.valid());
    // One load, kMaxEvents plays and the stop below make kMaxEvents + 2 events, so the two oldest,
    // the load and the first play, must go. The remainder spreads the plays over channels 1 to 8.
    for (size_t i = 0; i < RecordingAudio::kMaxEvents; ++i) audio.play(tone, 1 + static_cast<int>(i % 8), 1);
    audio.stop(3);
    ASSERT_EQ(audio.events().size(), RecordingAudio::kMaxEvents);
    EXPECT_EQ(audio.events().front().type, AudioEvent::Type::Play);  // the load has gone
    EXPECT_EQ(audio.events().back().type, AudioEvent::Type::Stop);
    EXPECT_EQ(audio.log().size(), RecordingAudio::kMaxEvents);
    EXPECT_TRUE(audio.isLoaded(tone));
    EXPECT_TRUE(audio.isPlaying(2));
    EXPECT_FALSE(audio.isPlaying(3));
}

}  // namespace
