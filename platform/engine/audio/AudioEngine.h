#pragma once

#include <string>

namespace engine {

// The simple audio engine the game plays its background music and sound effects through. Paths
// are package file names ("sound/button_1.mp3"). The host installs the engine that really plays
// (SDL_mixer); until then, and in tests, a silent engine keeps the same state without a sound.
// GUI thread only.
class AudioEngine {
  public:
    virtual ~AudioEngine();

    // Replaces the music that is playing.
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // releaseData false keeps the decoded music for a later play.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while music is started and not paused.
    virtual bool isBackgroundMusicPlaying() const = 0;
    // 0 (silent) to 1 (full); values outside are clamped.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // Starts an effect; the id (never 0) stops it later. 0 when nothing could be played.
    // pitch 1 is the recorded pitch, pan -1 (left) to 1 (right), gain 0 to 1.
    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) = 0;
    // An id that has finished or was never handed out is ignored.
    virtual void stopEffect(unsigned int soundId) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;

    // The engine the game plays through; never null (the silent one until the host sets another).
    static AudioEngine* getInstance();
    // Not owned; null restores the silent engine.
    static void setCurrent(AudioEngine* engine);
    // Restores the silent engine with its state cleared: for tests.
    static void resetForTests();
};

}  // namespace engine
