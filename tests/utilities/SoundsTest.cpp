/*
 * Checks the sound registry through the events and channel states that a recording audio device
 * keeps. A sound is registered under an id with a channel and a kind, then played, stopped or
 * removed by that id. The tests read the resulting play, seek and volume events, or ask what a
 * channel is doing. They cover the choice of file type by platform, unknown ids, files that do not
 * load, and the separate levels for music and effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/RecordingAudio.h"
#include "utilities/Sounds.h"

using namespace slots;

namespace {
// The recording device refuses unreadable files as the real one does, so the registry is tested
// against real sound files read through the assets service: the committed test tone under every
// name the game asks for.
const std::string kTone = "audio/tone.ogg";

// The order of the members matters: `assets` is built from `files`, and members are built in the
// order they are declared.
struct Fixtures {
    engine::ScratchFiles files{SLOTS_FIXTURES_DIR};
    engine::Assets assets{files};
};

// Copies the events of one type in the order they were recorded, so back() is the latest. It is a
// snapshot: call it again after each new play.
std::vector<engine::AudioEvent> eventsOf(const engine::RecordingAudio& a, engine::AudioEvent::Type t) {
    std::vector<engine::AudioEvent> out;
    for (auto& e : a.events())
        if (e.type == t) out.push_back(e);
    return out;
}
std::vector<engine::AudioEvent> plays(const engine::RecordingAudio& a) {
    return eventsOf(a, engine::AudioEvent::Type::Play);
}
}  // namespace

TEST(Sounds, BuiltInsPickTheFileTypeByPlatform) {
    engine::RecordingAudio audio;
    engine::Random random(1);
    engine::ScratchFiles files(SLOTS_RESOURCES_DIR);
    engine::Assets assets(files);
    Sounds android(audio, assets, random, "android");
    Sounds ios(audio, assets, random, "ios");
    EXPECT_EQ(android.fileType(), "ogg");
    EXPECT_EQ(ios.fileType(), "mp3");
    for (auto id : {"reelSpinning", "freespins", "drumroll", "payout", "payoutBig", "tap", "wild",
                    "wildspread", "diamonds", "reelStop"})
        EXPECT_TRUE(android.has(id)) << id;
    EXPECT_EQ(android.channelOf("drumroll"), 3);
    // A channel of -1 means none is fixed; one is drawn when the sound is played.
    EXPECT_EQ(android.channelOf("reelStop"), -1);
    EXPECT_FALSE(android.has("scatter"));
}

TEST(Sounds, PlaysLoopsSeeksAndIgnoresUnknownIds) {
    engine::RecordingAudio audio;
    engine::Random random(3);
    Fixtures fixtures;
    Sounds s(audio, fixtures.assets, random, "android");
    s.addStream("wheelspinning", kTone, 1);
    s.addSound("swipe", kTone, -1);
    s.playSound("wheelspinning", 0);  // loops until stopped
    // The third argument is the starting point in milliseconds. It shows up as one Seek event, and
    // the looping play before it, which gave none, adds no seek.
    s.playSound("wheelspinning", 1, 250);
    s.playSound("nothing", 1);  // silent, raises nothing
    s.stopSound("nothing");
    s.removeSound("nothing");
    // The calls with an unknown id must have left no play behind, so just the two real ones count.
    ASSERT_EQ(plays(audio).size(), 2u);
    EXPECT_EQ(plays(audio)[0].channel, 1);
    EXPECT_EQ(plays(audio)[0].plays, 0);
    EXPECT_EQ(plays(audio)[1].plays, 1);
    const auto seeks = eventsOf(audio, engine::AudioEvent::Type::Seek);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].ms, 250);

    std::set<int> channels;
    // Sounds with no fixed channel land on 20 to 32, clear of the low numbers used for fixed ones.
    // The generator's seed is fixed, so the forty draws are the same on each run.
    for (int i = 0; i < 40; ++i) {
        s.playSound("swipe", 1);
        const int c = plays(audio).back().channel;
        EXPECT_GE(c, 20);
        EXPECT_LE(c, 32);
        channels.insert(c);
    }
    EXPECT_GT(channels.size(), 1u);  // each play draws its channel anew
}

TEST(Sounds, RemoveFreesTheIdAndStopAllSilencesEveryChannel) {
    engine::RecordingAudio audio;
    engine::Random random(5);
    Fixtures fixtures;
    Sounds s(audio, fixtures.assets, random, "android");
    s.addStream("cheering", kTone, 3);
    s.playSound("cheering", 0);
    EXPECT_TRUE(audio.isPlaying(3));
    // Removing a sound also stops it. Otherwise a loop would go on with no id left to stop it by.
    s.removeSound("cheering");
    EXPECT_FALSE(audio.isPlaying(3));
    EXPECT_FALSE(s.has("cheering"));
    s.addSound("cheering", kTone, 4);  // another game registers it on its own channel
    EXPECT_EQ(s.channelOf("cheering"), 4);
    s.addSound("aww", kTone, 1);
    s.playSound("cheering", 0);
    s.playSound("aww", 0);
    // Passing -1 instead of an id stops all channels. Two loops are running here, on 4 and 1, so
    // stopping just one of them would fail the check.
    s.stopSound(-1);
    for (int c = 1; c <= 64; ++c) EXPECT_FALSE(audio.isPlaying(c)) << c;
    s.mute();
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    s.unMute();
    EXPECT_EQ(audio.masterVolume(), 1.0f);
}

TEST(Sounds, AFileThatDoesNotLoadLeavesASilentEntry) {
    engine::RecordingAudio audio;
    engine::Random random(5);
    Fixtures fixtures;
    Sounds s(audio, fixtures.assets, random, "android");
    // The id is registered even though its file cannot be read. Later calls find the entry, and
    // playing it reaches neither the channel nor the event list.
    s.addSound("broken", "/nowhere/broken.ogg", 6);
    EXPECT_TRUE(s.has("broken"));
    s.playSound("broken", 1);
    EXPECT_FALSE(audio.isPlaying(6));
    EXPECT_TRUE(plays(audio).empty());
}

TEST(Sounds, MusicAndEffectsKeepTheirOwnLevelsAndWhatPlaysFollowsAtOnce) {
    engine::RecordingAudio audio;
    engine::Random random(5);
    Fixtures fixtures;
    Sounds s(audio, fixtures.assets, random, "android");
    // The kind is set by the call that registers the sound: addMusic puts it under the music
    // level, while addStream and addSound put it under the effects level, however long it is.
    s.addMusic("bg", kTone, 1);
    s.addStream("wheelspinning", kTone, 2);  // a long loop, but an effect
    s.addSound("ding", kTone, 5);
    s.playSound("bg", 0);
    s.playSound("ding", 1);
    EXPECT_TRUE(eventsOf(audio, engine::AudioEvent::Type::ChannelVolume).empty())
        << "at full levels the device is never asked";

    // The first value is for music and the second for effects. Channel 1 and channel 5 are both
    // playing, and each must change at once to the level of its own kind.
    s.setVolumes(0.5f, 0.2f);
    EXPECT_FLOAT_EQ(audio.playing(1)->volume, 0.5f) << "the music playing now follows";
    EXPECT_FLOAT_EQ(audio.playing(5)->volume, 0.2f);
    s.playSound("wheelspinning", 0);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.2f);
    s.playSound("ding", 1, 0);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.2f);
    // A channel takes the level of what plays on it now: music after an effect, and back.
    s.addSound("bell", kTone, 1);
    // The bell takes channel 1 over from the music, so the level must be 0.2 and not the music's
    // 0.5. The next change of levels must then treat the channel as an effect and give it 0.3.
    s.playSound("bell", 1);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.2f);
    s.setVolumes(0.9f, 0.3f);
    EXPECT_FLOAT_EQ(audio.channelVolume(1), 0.3f);
    s.addMusic("bg", kTone, 1);
    // The music takes channel 1 back and must start at 0.9, not at the 0.3 the bell left there.
    s.playSound("bg", 0);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.9f);
    // The mute silences both and leaves the levels as they are.
    s.mute();
    // A play during the mute is still recorded, but at volume 0. The same sound returns at 0.3
    // afterwards, so the mute did not overwrite the stored level.
    s.playSound("ding", 1);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.0f);
    s.unMute();
    s.playSound("ding", 1);
    EXPECT_FLOAT_EQ(plays(audio).back().volume, 0.3f);
    // Levels out of range are held to it; nonsense plays at full.
    s.setVolumes(7, -1);
    // 7 is held to 1 and -1 to 0.
    EXPECT_FLOAT_EQ(s.musicVolume(), 1);
    EXPECT_FLOAT_EQ(s.effectsVolume(), 0);
    // NaN compares false with both bounds, so a plain clamp would let it through. It has to be
    // caught separately and turned into full volume.
    s.setVolumes(std::nanf(""), std::nanf(""));
    EXPECT_FLOAT_EQ(s.musicVolume(), 1);
    EXPECT_FLOAT_EQ(s.effectsVolume(), 1);
}
