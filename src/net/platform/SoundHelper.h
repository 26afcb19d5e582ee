#pragma once

#include <cstdint>
#include <string>

namespace pool {

// Background music and sound effects of the whole game, played through the engine's audio
// engine. File names are given without the folder: every one is looked up under "sound/". The
// player's music and sound switches and the chosen music live in the configuration store and are
// read at every call; with a switch off nothing is played. GUI thread only.

// The file name of the background music; empty when none is set.
std::string getBackgroundMusic();
// Stores the name; music that is playing under another name is restarted with the new one.
void setBackgroundMusic(const std::string& fileName);
// Plays the background music looped at volume 0.5, when music is on and one is set.
void playBackgroundMusic();
void pauseBackgroundMusic();
// Resumes the music, or starts it when the audio engine then reports that none is playing.
void resumeBackgroundMusic();
bool isMusicEnabled();
// Switching off stops the music (its data stays loaded); switching on plays it.
void setMusicEnabled(bool enabled);

// The button click: remembered for the process and preloaded.
void setButtonSound(const std::string& fileName);
std::string getButtonSound();
// Plays the button click, when one is set.
void playButtonSound();

// Preloads only while sounds are on; an effect skipped then is not preloaded later.
void preloadSound(const std::string& fileName);
// Unloads whatever the switch.
void unloadSound(const std::string& fileName);
bool isSoundEnabled();
// Effects already playing are not touched.
void setSoundEnabled(bool enabled);
// The audio engine's id of the effect, or 0 when sounds are off.
int32_t playSound(const std::string& fileName, float gain, float pitch, float pan, bool loop);
void stopSound(int32_t soundId);

// Forgets the button sound: for tests.
void resetSoundHelperForTests();

}  // namespace pool
