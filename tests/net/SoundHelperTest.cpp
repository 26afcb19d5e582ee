/*
 * Drives the free sound functions against an audio engine that only records, then compares the
 * recorded calls with what the switches and stored names call for. The fixture makes the recorder
 * the current engine, so whatever a sound function asks for lands in audio_ and can be read back
 * as operations, paths and volumes. Names, switches and the playing state carry over from call to
 * call within a test, so the order of its steps matters. Several tests clear the record after
 * their set-up so that the later checks cover just the step under test.
 */
#include "net/platform/SoundHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/LocaliserFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/base/Log.h"

namespace pool {
namespace {

using Op = engine::RecordingAudio::Op;

// The real configuration store on a temporary main database, and an audio engine that records.
class SoundHelperTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        engine::AudioEngine::setCurrent(&audio_);
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the current engine is reset
        // first; otherwise it would still point to a destroyed object.
        engine::AudioEngine::setCurrent(nullptr);
        LocaliserFixture::TearDown();
    }

    // Keeps only the kind of each call, in order, so one comparison checks the sequence and also
    // that no extra call was made.
    std::vector<Op> ops() const {
        std::vector<Op> result;
        for (const auto& call : audio_.calls()) result.push_back(call.op);
        return result;
    }

    engine::RecordingAudio audio_;
};

TEST_F(SoundHelperTest, StartUpPlaysTheThemeLoopedAtHalfVolume) {
    setBackgroundMusic("music_theme_1.mp3");
    setButtonSound("button_1.mp3");
    playBackgroundMusic();

    EXPECT_EQ(getBackgroundMusic(), "music_theme_1.mp3");
    EXPECT_EQ(getButtonSound(), "button_1.mp3");
    // The preload comes from setButtonSound; storing a music name while nothing plays adds no
    // call. The volume is set before the music starts.
    EXPECT_EQ(ops(), (std::vector<Op>{Op::PRELOAD_EFFECT, Op::SET_MUSIC_VOLUME, Op::PLAY_MUSIC}));
    EXPECT_EQ(audio_.calls()[0].path, "sound/button_1.mp3");
    EXPECT_FLOAT_EQ(audio_.calls()[1].volume, 0.5f);
    EXPECT_EQ(audio_.calls()[2].path, "sound/music_theme_1.mp3");
    EXPECT_TRUE(audio_.calls()[2].loop);
}

TEST_F(SoundHelperTest, MusicOffSilencesPlayPauseAndResumeButStillLogs) {
    setBackgroundMusic("music_theme_1.mp3");
    // Written straight to the store, past setMusicEnabled, so the test also shows that the music
    // functions look the switch up there.
    setConfigBool("music-enabled", false, true);
    engine::LogCapture log;

    playBackgroundMusic();
    pauseBackgroundMusic();
    resumeBackgroundMusic();

    EXPECT_TRUE(audio_.calls().empty());
    EXPECT_TRUE(log.contains("pausebm"));
    EXPECT_TRUE(log.contains("resumedbm"));
}

TEST_F(SoundHelperTest, WithoutBackgroundMusicNothingTouchesTheAudioEngine) {
    // No name is set here, so the test also relies on none being left over from an earlier one.
    playBackgroundMusic();
    pauseBackgroundMusic();
    resumeBackgroundMusic();
    EXPECT_TRUE(audio_.calls().empty());
}

TEST_F(SoundHelperTest, PauseAndResumeFollowTheEngine) {
    setBackgroundMusic("music_theme_1.mp3");
    playBackgroundMusic();
    audio_.clearCalls();

    pauseBackgroundMusic();
    resumeBackgroundMusic();
    EXPECT_EQ(ops(), (std::vector<Op>{Op::PAUSE_MUSIC, Op::RESUME_MUSIC}));

    // Music that is not playing after the resume (stopped meanwhile) is started again.
    audio_.stopBackgroundMusic(false);
    audio_.clearCalls();
    resumeBackgroundMusic();
    // Resume is tried first; as the engine still plays nothing afterwards, a full start follows.
    EXPECT_EQ(ops(), (std::vector<Op>{Op::RESUME_MUSIC, Op::SET_MUSIC_VOLUME, Op::PLAY_MUSIC}));
}

TEST_F(SoundHelperTest, MusicSwitchActsOnlyOnARealChange) {
    setBackgroundMusic("music_theme_1.mp3");
    playBackgroundMusic();
    audio_.clearCalls();

    setMusicEnabled(true);  // already on: no restart
    EXPECT_TRUE(audio_.calls().empty());

    setMusicEnabled(false);
    // ASSERT rather than EXPECT, because the next line reads the first call and an empty record
    // has none.
    ASSERT_EQ(ops(), std::vector<Op>{Op::STOP_MUSIC});
    EXPECT_FALSE(audio_.calls()[0].releaseData);
    EXPECT_FALSE(isMusicEnabled());
    audio_.clearCalls();

    setMusicEnabled(false);  // already off: the engine is not called
    EXPECT_TRUE(audio_.calls().empty());

    setMusicEnabled(true);
    // Switching on starts the stored music by itself, without a call to playBackgroundMusic.
    EXPECT_EQ(ops(), (std::vector<Op>{Op::SET_MUSIC_VOLUME, Op::PLAY_MUSIC}));
}

TEST_F(SoundHelperTest, ANewMusicNameRestartsOnlyPlayingMusic) {
    setBackgroundMusic("music_theme_1.mp3");
    playBackgroundMusic();
    audio_.clearCalls();

    setBackgroundMusic("music_theme_1.mp3");  // same name: the playing music goes on
    EXPECT_TRUE(audio_.calls().empty());

    setBackgroundMusic("victory.mp3");
    ASSERT_EQ(ops(), (std::vector<Op>{Op::STOP_MUSIC, Op::SET_MUSIC_VOLUME, Op::PLAY_MUSIC}));
    EXPECT_FALSE(audio_.calls()[0].releaseData);
    EXPECT_EQ(audio_.calls()[2].path, "sound/victory.mp3");

    // Not playing: only stored, started by the next play.
    audio_.stopBackgroundMusic(false);
    audio_.clearCalls();
    setBackgroundMusic("defeat.mp3");
    EXPECT_TRUE(audio_.calls().empty());
    EXPECT_EQ(getBackgroundMusic(), "defeat.mp3");
}

TEST_F(SoundHelperTest, EffectsPlayUnderTheSoundFolderWithTheEnginesId) {
    // Gain, pitch and pan have three different values, so arguments passed on in the wrong order
    // would show.
    const int32_t id = playSound("coins_spent.mp3", 0.25f, 1.0f, 0.0f, false);
    ASSERT_EQ(ops(), std::vector<Op>{Op::PLAY_EFFECT});
    const auto call = audio_.calls()[0];
    EXPECT_EQ(call.path, "sound/coins_spent.mp3");
    EXPECT_EQ(id, static_cast<int32_t>(call.soundId));
    // 0 is what playSound returns when sounds are off, so a sound that plays must have another id.
    EXPECT_NE(id, 0);
    EXPECT_FLOAT_EQ(call.gain, 0.25f);
    EXPECT_FLOAT_EQ(call.pitch, 1.0f);
    EXPECT_FLOAT_EQ(call.pan, 0.0f);
    EXPECT_FALSE(call.loop);

    stopSound(id);
    unloadSound("coins_spent.mp3");
    // at(0) throws when no such call was recorded, which fails the test instead of reading past
    // the end.
    EXPECT_EQ(audio_.callsOf(Op::STOP_EFFECT).at(0).soundId, call.soundId);
    EXPECT_EQ(audio_.callsOf(Op::UNLOAD_EFFECT).at(0).path, "sound/coins_spent.mp3");
}

TEST_F(SoundHelperTest, SoundsOffPlayAndPreloadNothing) {
    setSoundEnabled(false);
    EXPECT_FALSE(isSoundEnabled());
    EXPECT_EQ(playSound("victory.mp3", 1, 1, 0, false), 0);
    setButtonSound("button_1.mp3");
    preloadSound("cue_to_ball_1.mp3");
    stopSound(5);
    EXPECT_TRUE(audio_.calls().empty());

    // Switching on later does not preload what was skipped; unloading works whatever the switch.
    setSoundEnabled(true);
    EXPECT_TRUE(audio_.calls().empty());
    setSoundEnabled(false);
    unloadSound("cue_to_ball_1.mp3");
    EXPECT_EQ(ops(), std::vector<Op>{Op::UNLOAD_EFFECT});
}

TEST_F(SoundHelperTest, ButtonSoundPlaysOnlyOnceSet) {
    playButtonSound();
    EXPECT_TRUE(audio_.calls().empty());

    setButtonSound("button_1.mp3");
    // Drops the preload made by setButtonSound, leaving only the play to check.
    audio_.clearCalls();
    playButtonSound();
    ASSERT_EQ(ops(), std::vector<Op>{Op::PLAY_EFFECT});
    EXPECT_EQ(audio_.calls()[0].path, "sound/button_1.mp3");
    EXPECT_FLOAT_EQ(audio_.calls()[0].gain, 1.0f);
}

}  // namespace
}  // namespace pool
