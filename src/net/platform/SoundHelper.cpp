/*
 * Plays the game's music and effects through the engine's audio singleton, with the switches and
 * the music's name kept in the configuration store rather than here. A change is written to the
 * store first and acted on afterwards, because playBackgroundMusic reads the name and the switch
 * back from there. Reads go through wrappers that log a store error and fall back to a default, so
 * pausing and resuming do not throw on it. The one piece of state held in memory is the button
 * sound's name.
 */
#include "net/platform/SoundHelper.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace pool {

namespace {

const char* const MUSIC_ENABLED_KEY = "music-enabled";
const char* const SOUND_ENABLED_KEY = "sound-enabled";
const char* const BACKGROUND_MUSIC_KEY = "background-music";
const char* const SOUND_FOLDER = "sound/";
const float MUSIC_VOLUME = 0.5f;

// Chosen once at start-up; lives for the process.
std::string buttonSound;

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

std::string soundPath(const std::string& fileName) {
    return SOUND_FOLDER + fileName;
}

// An unreadable configuration must not stop the game (the background handling calls these): the
// player's default then holds.
bool readSwitch(const char* key) {
    // Catches the std::string that the store throws; an exception of another type still reaches
    // the caller.
    try {
        return getConfigBool(key, true);
    } catch (const std::string& error) {
        engine::log("Could not read %s: %s", key, error.c_str());
        return true;
    }
}

std::string readBackgroundMusic() {
    try {
        return getConfigStr(BACKGROUND_MUSIC_KEY, "");
    } catch (const std::string& error) {
        engine::log("Could not read %s: %s", BACKGROUND_MUSIC_KEY, error.c_str());
        return "";
    }
}

bool hasMusicToPlay() {
    return isMusicEnabled() && !readBackgroundMusic().empty();
}

}  // namespace

std::string getBackgroundMusic() {
    return readBackgroundMusic();
}

void setBackgroundMusic(const std::string& fileName) {
    // Read before the store is overwritten, as the comparison below needs the old name.
    const std::string previous = readBackgroundMusic();
    setConfigStr(BACKGROUND_MUSIC_KEY, fileName, true);
    if (audio()->isBackgroundMusicPlaying() && fileName != previous) {
        // The new name is already stored, so playBackgroundMusic picks it up. With an empty name
        // it returns early, and the music just stays stopped.
        audio()->stopBackgroundMusic(false);
        playBackgroundMusic();
    }
}

void playBackgroundMusic() {
    const std::string music = readBackgroundMusic();
    if (!isMusicEnabled() || music.empty())
        return;
    audio()->setBackgroundMusicVolume(MUSIC_VOLUME);
    audio()->playBackgroundMusic(soundPath(music), true);
}

void pauseBackgroundMusic() {
    engine::log("pausebm");
    if (hasMusicToPlay())
        audio()->pauseBackgroundMusic();
}

void resumeBackgroundMusic() {
    engine::log("resumedbm");
    if (!hasMusicToPlay())
        return;
    audio()->resumeBackgroundMusic();
    if (!audio()->isBackgroundMusicPlaying())
        playBackgroundMusic();
}

bool isMusicEnabled() {
    return readSwitch(MUSIC_ENABLED_KEY);
}

void setMusicEnabled(bool enabled) {
    // The old state must be read before the write: only a real change stops or starts the music,
    // so switching on twice does not restart a running track.
    const bool wasEnabled = isMusicEnabled();
    setConfigBool(MUSIC_ENABLED_KEY, enabled, true);
    if (wasEnabled && !enabled)
        audio()->stopBackgroundMusic(false);
    else if (!wasEnabled && enabled)
        playBackgroundMusic();
}

void setButtonSound(const std::string& fileName) {
    buttonSound = fileName;
    // The name is kept even when sounds are off and the preload is skipped.
    preloadSound(fileName);
}

std::string getButtonSound() {
    return buttonSound;
}

void playButtonSound() {
    if (!buttonSound.empty())
        playSound(buttonSound, 1.0f, 1.0f, 0.0f, false);
}

void preloadSound(const std::string& fileName) {
    if (isSoundEnabled())
        audio()->preloadEffect(soundPath(fileName));
}

void unloadSound(const std::string& fileName) {
    audio()->unloadEffect(soundPath(fileName));
}

bool isSoundEnabled() {
    return readSwitch(SOUND_ENABLED_KEY);
}

void setSoundEnabled(bool enabled) {
    setConfigBool(SOUND_ENABLED_KEY, enabled, true);
}

int32_t playSound(const std::string& fileName, float gain, float pitch, float pan, bool loop) {
    if (!isSoundEnabled())
        return 0;
    // The engine takes loop, pitch, pan, gain, an order that differs from this function's own
    // parameters.
    return static_cast<int32_t>(audio()->playEffect(soundPath(fileName), loop, pitch, pan, gain));
}

void stopSound(int32_t soundId) {
    if (isSoundEnabled())
        audio()->stopEffect(static_cast<unsigned int>(soundId));
}

void resetSoundHelperForTests() {
    buttonSound.clear();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &resetSoundHelperForTests);
}  // namespace

}  // namespace pool
