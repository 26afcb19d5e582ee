/*
 * Checks the shared access point for audio and its two stand-alone implementations, neither of
 * which needs a sound device. AudioEngine::getInstance() hands out the silent engine until
 * setCurrent() installs another, and null brings the silent one back. The silent engine follows
 * the music's state and volume as if it were playing; the recording one does the same and also
 * logs each call with its arguments, which lets other code's use of audio be asserted.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SilentAudio.h"

namespace {

using engine::AudioEngine;
using engine::RecordingAudio;
using engine::SilentAudio;
using Op = RecordingAudio::Op;

TEST(AudioEngineTest, SilentEngineServesUntilOneIsInstalled) {
    AudioEngine* silent = AudioEngine::getInstance();
    ASSERT_NE(silent, nullptr);
    silent->playBackgroundMusic("sound/music_theme_1.mp3", true);
    EXPECT_TRUE(silent->isBackgroundMusicPlaying());

    // The installed engine is a local of this test, so it has to be uninstalled before the test
    // ends, or the shared pointer would outlive it.
    RecordingAudio recording;
    AudioEngine::setCurrent(&recording);
    EXPECT_EQ(AudioEngine::getInstance(), &recording);
    AudioEngine::setCurrent(nullptr);
    EXPECT_EQ(AudioEngine::getInstance(), silent);

    // The silent engine is shared by the whole process and is still playing here. Without the
    // reset that state would leak into later tests.
    AudioEngine::resetForTests();
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying()) << "reset clears the silent state";
}

TEST(AudioEngineTest, SilentMusicKeepsThePlayingState) {
    SilentAudio audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // A resume must not turn into a play: with no music started, the pair leaves the state as it
    // was.
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "nothing to pause or resume before a play";

    audio.playBackgroundMusic("sound/a.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    // The flag decides whether the path is forgotten: false keeps it, true empties it. Even with
    // the path kept, stopped differs from paused, so the resume below has no effect.
    audio.stopBackgroundMusic(false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.getBackgroundMusicPath(), "sound/a.mp3") << "a stop that keeps the data";
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume does not restart stopped music";
    audio.stopBackgroundMusic(true);
    EXPECT_EQ(audio.getBackgroundMusicPath(), "");

    audio.setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    // Volumes are clamped to the range 0 to 1: 3 becomes 1 and -1 becomes 0.
    audio.setBackgroundMusicVolume(3);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1);
    audio.setBackgroundMusicVolume(-1);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0);
}

TEST(AudioEngineTest, EffectIdsAreDistinctAndNeverZero) {
    SilentAudio audio;
    // The same file is played twice on purpose: an id stands for one playing, not for the path, so
    // each can be stopped by itself.
    unsigned int first = audio.playEffect("sound/a.mp3", false, 1, 0, 1);
    unsigned int second = audio.playEffect("sound/a.mp3", false, 1, 0, 1);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    audio.stopEffect(first);
    audio.stopEffect(12345);  // unknown ids are ignored
}

TEST(AudioEngineTest, RecordingKeepsEveryCallWithItsArguments) {
    RecordingAudio audio;
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("sound/m.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopBackgroundMusic(false);
    audio.preloadEffect("sound/b.mp3");
    unsigned int id = audio.playEffect("sound/b.mp3", false, 1.0f, -0.5f, 0.25f);
    audio.stopEffect(id);
    audio.unloadEffect("sound/b.mp3");

    // A reference into the recorder, not a copy, so it has to be read before clearCalls() below
    // empties the list.
    const auto& calls = audio.calls();
    // Fatal, because the checks below index the list up to 7 and the loop runs through the nine
    // expected operations.
    ASSERT_EQ(calls.size(), 9u);
    const Op expected[] = {Op::SET_MUSIC_VOLUME, Op::PLAY_MUSIC,  Op::PAUSE_MUSIC,
                           Op::RESUME_MUSIC,     Op::STOP_MUSIC,  Op::PRELOAD_EFFECT,
                           Op::PLAY_EFFECT,      Op::STOP_EFFECT, Op::UNLOAD_EFFECT};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].op, expected[i]) << "call " << i;
    EXPECT_FLOAT_EQ(calls[0].volume, 0.5f);
    EXPECT_EQ(calls[1].path, "sound/m.mp3");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FALSE(calls[4].releaseData);
    EXPECT_EQ(calls[6].path, "sound/b.mp3");
    EXPECT_FLOAT_EQ(calls[6].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[6].gain, 0.25f);
    // The id handed to the caller is logged with the play and again with the stop, so the two
    // entries can be matched.
    EXPECT_EQ(calls[6].soundId, id);
    EXPECT_EQ(calls[7].soundId, id);
    EXPECT_EQ(audio.callsOf(Op::PLAY_EFFECT).size(), 1u);

    // The last music call was the stop, so the state inherited from the silent behaviour is not
    // playing.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "the recording engine keeps the silent state";
    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
}

}  // namespace
