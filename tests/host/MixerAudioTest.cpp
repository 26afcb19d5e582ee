/*
 * Exercises MixerAudio against the real SDL_mixer library: preloading and playing effects, driving
 * background music, stopping by id, and coping with files or devices that cannot be used. Each
 * test builds a MixerAudio for a named SDL audio driver and calls open() before anything else. The
 * results are checked from two sides, through the object's own getters and, in some tests, through
 * SDL_mixer's process-wide state. Where log lines are counted, the LogCapture is created just
 * before the calls whose reports matter, so its position decides what is counted.
 */
#include "engine/sdl/MixerAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"

namespace {

using engine::MixerAudio;

// Both names are relative to the assets directory, so SetUp can test for the file there and the
// mixer can find it through the search path.
const char* const CLICK = "sound/button_1.mp3";
const char* const MUSIC = "sound/music_theme_1.mp3";

// The real mixer on SDL's dummy audio driver (it mixes without a device), playing the sounds the
// build generates into <build>/assets/sound.
class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Dropping the file name and then its directory turns <build>/host/test into <build>. The
        // link under /proc exists on Linux, and using it makes the test independent of the working
        // directory.
        std::filesystem::path assets =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so missing sounds show up
        // as this one message.
        ASSERT_TRUE(std::filesystem::exists(assets / CLICK))
            << "build the 'sounds' target first: " << assets.string();
        engine::FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);
    }

    static MixerAudio::Settings dummy() { return MixerAudio::Settings{"dummy"}; }
};

TEST_F(MixerAudioTest, PlaysThePackageSoundsWhateverTheirExtension) {
    MixerAudio audio(dummy());
    ASSERT_TRUE(audio.open());
    EXPECT_FALSE(audio.isSilent());

    audio.preloadEffect(CLICK);
    EXPECT_EQ(audio.getLoadedEffectCount(), 1u);
    unsigned int id = audio.playEffect(CLICK, false, 1, 0, 1);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(audio.getLoadedEffectCount(), 1u) << "a preloaded sound is not loaded again";

    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic(MUSIC, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    // Passing -1 reads the volume without changing it. 0.5 of MIX_MAX_VOLUME (128) must arrive as
    // 64, although the volume was set before the music started.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic(MUSIC, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "kept data plays again";
}

TEST_F(MixerAudioTest, StopsOnlyTheEffectItsIdNames) {
    MixerAudio audio(dummy());
    ASSERT_TRUE(audio.open());
    // SDL_mixer's channels are shared by the whole process, so all are halted first to let the
    // Mix_Playing(-1) counts below start from zero.
    Mix_HaltChannel(-1);

    unsigned int first = audio.playEffect(CLICK, true, 1, 0.5f, 0.8f);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(first);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // The second effect takes the freed channel; the first id must not stop it.
    unsigned int second = audio.playEffect(CLICK, true, 1, 0, 1);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // Neither call may touch the running effect: the first id belongs to an effect already
    // stopped, and 999 is an id this test was not given.
    audio.stopEffect(first);
    audio.stopEffect(999);
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio.unloadEffect(CLICK);
    EXPECT_EQ(Mix_Playing(-1), 0) << "unloading stops the channels that read the sound";
    EXPECT_EQ(audio.getLoadedEffectCount(), 0u);
}

TEST_F(MixerAudioTest, MissingOrBrokenFilesPlayNothing) {
    // The process id keeps test processes running in parallel out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mixer-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sound");
    { std::ofstream(dir / "sound" / "broken.mp3") << "not a sound"; }
    engine::FileUtils::getInstance()->addSearchPath(dir.string() + "/", true);

    MixerAudio audio(dummy());
    ASSERT_TRUE(audio.open());
    // Created after open(), so that just the reports about files are counted.
    engine::LogCapture log;
    EXPECT_EQ(audio.playEffect("sound/none.mp3", false, 1, 0, 1), 0u);
    // The repeated request must fail again without adding a log line.
    EXPECT_EQ(audio.playEffect("sound/none.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(audio.playEffect("sound/broken.mp3", false, 1, 0, 1), 0u);
    audio.playBackgroundMusic("sound/none.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The three lines are the missing effect, asked for twice but reported once, the broken
    // effect, and the missing music. The missing name counts once as an effect and once as music.
    EXPECT_EQ(log.lines().size(), 3u) << "each unplayable sound is reported once";
    std::filesystem::remove_all(dir);
}

TEST_F(MixerAudioTest, WithoutADeviceItIsSilentAndSaysSoOnce) {
    // Created before open(), whose report is the one line expected at the end; the second open()
    // must not add another.
    engine::LogCapture log;
    MixerAudio audio(MixerAudio::Settings{"no-such-driver"});
    EXPECT_FALSE(audio.open());
    EXPECT_FALSE(audio.open());
    EXPECT_TRUE(audio.isSilent());

    audio.playBackgroundMusic(MUSIC, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "silent music keeps its state";
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Callers get a non-zero id even in silence, unlike the 0 that an unplayable file gives when a
    // device is open.
    EXPECT_NE(audio.playEffect(CLICK, false, 1, 0, 1), 0u);
    audio.preloadEffect(CLICK);
    EXPECT_EQ(audio.getLoadedEffectCount(), 0u);

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("no audio device"));
}

// Where ALSA finds no card, its library's own complaints stay off the terminal: the game's one
// line says why it is quiet. (With a card the device opens and there is nothing to say.)
TEST_F(MixerAudioTest, AlsaWithoutACardPrintsNothingOfItsOwn) {
    engine::LogCapture log;
    ::testing::internal::CaptureStderr();
    {
        // The inner scope destroys the mixer before the captured text is read, so output printed
        // while closing is included too.
        MixerAudio audio(MixerAudio::Settings{"alsa"});
        // The result is ignored because both outcomes are valid: a machine with a card opens it,
        // one without logs a single line.
        audio.open();
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_LE(log.lines().size(), 1u);
}

}  // namespace
